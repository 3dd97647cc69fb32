#include "host/local_drop_file.h"

#include <vector>

#include "door/common/text.h"
#include "door/dropfile/local_speed.h"
#include "door/session/door_session.h"
#include "door/session/kit_reset.h"
#include "door/session/open_door.h"

namespace host {

bool drop_file_makes_local(const std::string& drop_file, const pc::Config& config)
{
    // The files as the door's DOS will find them, and nothing else of the
    // PC: no lines, no drivers, no host to draw on, no real time to wait.
    pc::Config probe;
    probe.virtual_clock = true;
    probe.drives = config.drives;
    probe.current_directories = config.current_directories;
    probe.current_drive = config.current_drive;
    pc::boot(probe);
    kit_reset();
    std::vector<char> path(drop_file.begin(), drop_file.end());
    path.push_back('\0');
    text_upper_case(path.data());
    bool local = read_drop_file(path.data()) == DOOR_OPEN_OK && speed_is_local(door.connect_speed);
    // The door starts from nothing, as if this had never run; the next boot
    // closes what the reader left open (a PCBOARD.SYS held exclusively).
    kit_reset();
    return local;
}

}  // namespace host
