// What the sysop reads on standard error when the door cannot start: the
// door's German report says what failed in the words BBS log filters know;
// this line adds the file, the system's reason and what to do, in English.
#ifndef TOLVARIN_HOST_STARTUP_PROBLEMS_H
#define TOLVARIN_HOST_STARTUP_PROBLEMS_H

#include <string>

#include "pc/pc.h"

namespace host {

// One line, ended by a newline; `command` is the name the program was
// started by, the others as the PC's Host::startup_problem gets them.
std::string explain_startup_problem(const std::string& command, StartupProblem problem, const std::string& role,
                                    const std::string& subject, const std::string& reason);

}  // namespace host

#endif
