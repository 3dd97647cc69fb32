#include "host/startup/session_refusals.h"

#include <cstdlib>

#include "host/sysop/sysop_descriptors.h"

namespace host {

namespace {

bool line_given_for(int com_port)
{
    const char* line = std::getenv(("TOLVAR_COM" + std::to_string(com_port)).c_str());
    return line != nullptr && *line != '\0';
}

// What names COM n (the drop file, a port option) and the option to give.
Refusal no_line_for(const std::string& what_names_it, int com_port)
{
    std::string n = std::to_string(com_port);
    return {no_line_for_port_status,
            what_names_it + " COM" + n + " and no line is given for it: give --com" + n + "=LINE (or TOLVAR_COM" + n + ")"};
}

// The COM port a port option drives (its UART, or a driver's port) is
// driven as the drop file's port is: without a line behind it the caller
// is nobody.
Refusal refuse_option_port(const DropFileProbe& drop_file, const std::string& option)
{
    int n = drop_file.option_com_port;
    if (n == 0 || line_given_for(n)) return {};
    return no_line_for("the port option " + option + " drives", n);
}

}  // namespace

Refusal refuse_port(const DropFileProbe& drop_file, const char* port_option)
{
    if (!drop_file.read || drop_file.local) return {};
    if (drop_file.port_option) return refuse_option_port(drop_file, port_option != nullptr ? port_option : "");
    std::string port = "COM" + std::to_string(drop_file.com_port);
    if (drop_file.com_port < 1 || drop_file.com_port > 4) {
        return {no_such_port_status, "the drop file names " + port +
                                         ", a port this door does not have: it drives COM1 to COM4, or the port a "
                                         "port option (PORT:address:irq, PORT:F:n, PORT:D:n) names"};
    }
    if (drop_file.com_port == 1 && drop_file.door32) return {};
    if (line_given_for(drop_file.com_port)) return {};
    return no_line_for("the drop file names", drop_file.com_port);
}

Refusal refuse_local_session(const DropFileProbe& drop_file, ScreenSetting screen)
{
    if (!drop_file.local || !no_sysop_terminal(screen)) return {};
    return {no_sysop_terminal_status,
            "the drop file makes the session local (the sysop is the caller), and there is no sysop terminal: "
            "standard input is /dev/null or closed and standard output no terminal"};
}

}  // namespace host
