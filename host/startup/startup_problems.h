// What the sysop reads on standard error when the door cannot start: the
// door's German report says what failed in the words BBS log filters know;
// these lines add the file or option, the system's reason and what to do.
#ifndef TOLVARIN_HOST_STARTUP_STARTUP_PROBLEMS_H
#define TOLVARIN_HOST_STARTUP_STARTUP_PROBLEMS_H

#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

struct FailedStart {
    bool wrong_call = false;       // the door's status says it was called wrongly
    std::string port_not_found;    // the port option that named no UART, if any
    std::string driver_missing;    // the port option whose driver is not loaded, if any
    char missing_driver = 0;       // 'F' FOSSIL, 'D' DigiBoard
    pc::FailedOpen failed_open;    // the file the door could not open, if any
    // Why the door did not take its drop file, when it opened it or never
    // tried: the path too long, or what its reader found (a DoorOpenError).
    std::string drop_file;         // the drop file's argument
    bool drop_file_path_too_long = false;
    int drop_file_error = 0;
};

// What went wrong, one text per problem, without what to do: for the
// session log. `arguments` are the door's own after the options, `usage`
// their description in --help ("DROPFILE CATALOGUE [PORT:...]"), whose words
// name the arguments: a file that is one of them is called by its word.
std::vector<std::string> failed_start_problems(const FailedStart& failed, const std::vector<std::string>& arguments,
                                               const std::string& usage);

// The lines for standard error: each problem with what to do, ended by a
// newline; `command` is the name the program was started by.
std::string explain_failed_start(const std::string& command, const FailedStart& failed,
                                 const std::vector<std::string>& arguments, const std::string& usage);

}  // namespace host

#endif
