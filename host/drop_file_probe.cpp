#include "host/drop_file_probe.h"

#include <vector>

#include "door/common/text.h"
#include "door/dropfile/local_speed.h"
#include "door/session/door_session.h"
#include "door/session/kit_reset.h"
#include "door/session/open_door.h"

namespace host {

DropFileProbe probe_drop_file(const std::string& drop_file, const char* port_option, const pc::Config& config)
{
    DropFileProbe probe;
    // A path the door refuses for its length is never read; the door says so.
    if (drop_file.size() >= DROP_FILE_PATH_SIZE) {
        probe.path_too_long = true;
        return probe;
    }
    // The files as the door's DOS will find them, and nothing else of the
    // PC: no lines, no drivers, no host to draw on, no real time to wait.
    pc::Config files_only;
    files_only.virtual_clock = true;
    files_only.drives = config.drives;
    files_only.current_directories = config.current_directories;
    files_only.current_drive = config.current_drive;
    pc::boot(files_only);
    kit_reset();
    std::vector<char> path(drop_file.begin(), drop_file.end());
    path.push_back('\0');
    text_upper_case(path.data());
    probe.read_error = read_drop_file(path.data());
    probe.read = probe.read_error == DOOR_OPEN_OK;
    if (probe.read) {
        probe.local = speed_is_local(door.connect_speed);
        probe.door32 = door.drop_is_door32 != 0;
        probe.port_option = port_option_given(port_option);
        probe.com_port = door.com_port;
    }
    // The door starts from nothing, as if this had never run; the next boot
    // closes what the reader left open (a PCBOARD.SYS held exclusively).
    kit_reset();
    return probe;
}

}  // namespace host
