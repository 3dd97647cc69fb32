#include "host/session_refusals.h"

#include <cstdlib>

#include "host/sysop_descriptors.h"

namespace host {

Refusal refuse_port(const DropFileProbe& drop_file)
{
    if (!drop_file.read || drop_file.local || drop_file.port_option) return {};
    std::string port = "COM" + std::to_string(drop_file.com_port);
    if (drop_file.com_port < 1 || drop_file.com_port > 4) {
        return {no_such_port_status, "the drop file names " + port +
                                         ", a port this door does not have: it drives COM1 to COM4, or the port a "
                                         "port option (PORT:address:irq, PORT:F:n, PORT:D:n) names"};
    }
    if (drop_file.com_port == 1 && drop_file.door32) return {};
    std::string n = std::to_string(drop_file.com_port);
    const char* line = std::getenv(("TOLVAR_COM" + n).c_str());
    if (line != nullptr && *line != '\0') return {};
    return {no_line_for_port_status, "the drop file names " + port + " and no line is given for it: give --com" + n +
                                         "=LINE (or TOLVAR_COM" + n + ")"};
}

Refusal refuse_local_session(const DropFileProbe& drop_file, ScreenSetting screen)
{
    if (!drop_file.local || !no_sysop_terminal(screen)) return {};
    return {no_sysop_terminal_status,
            "the drop file makes the session local (the sysop is the caller), and there is no sysop terminal: "
            "standard input is /dev/null or closed and standard output no terminal"};
}

}  // namespace host
