#include "host/startup/drop_file_probe.h"

#include <vector>

#include "pc/hw/uart_registers.h"

#include "door/common/text.h"
#include "door/dropfile/local_speed.h"
#include "door/session/door_session.h"
#include "door/session/kit_reset.h"
#include "door/session/open_door.h"

namespace host {
namespace {

// The COM port (1-4) the door's port option drives, as the door's own
// parser reads the option: the one at the UART's address, or the line
// behind a driver's port; 0 for an option the door refuses, or none.
int com_port_of_option(const char* port_option, const pc::Config& config)
{
    if (!port_option_given(port_option) || apply_port_option(port_option) != DOOR_OPEN_OK) return 0;
    if (door.use_fossil != 0 || door.use_digi != 0)
        return door.com_port >= 0 && door.com_port < 4 ? door.com_port + 1 : 0;
    if (door.port_from_option == 0) return 0;
    for (int n = 0; n < 4; ++n) {
        uint16_t base = config.com[n].base != 0 ? config.com[n].base : pc::uart::com_defaults[n].base;
        if (door.uart_base == base) return n + 1;
    }
    return 0;
}

}  // namespace

DropFileProbe probe_drop_file(const std::string& drop_file, const char* port_option, const pc::Config& config)
{
    DropFileProbe probe;
    // A path the door refuses for its length is never read; the door says so.
    if (drop_file.size() >= DROP_FILE_PATH_SIZE) {
        probe.path_too_long = true;
        return probe;
    }
    // The files as the door's DOS will find them, and nothing else of the
    // PC: no lines, no host to draw on, no real time to wait.
    pc::Config files_only;
    files_only.virtual_clock = true;
    files_only.drives = config.drives;
    files_only.current_directories = config.current_directories;
    files_only.current_drive = config.current_drive;
    // The drivers, for the port a driver's port option names.
    files_only.fossil = config.fossil;
    files_only.digi = config.digi;
    pc::boot(files_only);
    kit_reset();
    std::vector<char> path(drop_file.begin(), drop_file.end());
    path.push_back('\0');
    text_upper_case(path.data());
    probe.read_error = read_drop_file(path.data());
    probe.read = probe.read_error == DOOR_OPEN_OK;
    if (probe.read) {
        probe.local = speed_is_local(door.connect_speed);
        probe.node = door.node_text;
        probe.node.erase(0, probe.node.find_first_not_of(' '));
        probe.node.erase(probe.node.find_last_not_of(' ') + 1);
        probe.door32 = door.drop_is_door32 != 0;
        probe.port_option = port_option_given(port_option);
        probe.com_port = door.com_port;
        probe.option_com_port = com_port_of_option(port_option, config);
    }
    // The door starts from nothing, as if this had never run; the next boot
    // closes what the reader left open (a PCBOARD.SYS held exclusively).
    kit_reset();
    return probe;
}

}  // namespace host
