// Sets a variable of the program's environment, for the settings that the
// command line's options stand for (the C libraries name the call
// differently on each system).
#ifndef TOLVARIN_HOST_STARTUP_SET_ENVIRONMENT_H
#define TOLVARIN_HOST_STARTUP_SET_ENVIRONMENT_H

#include <string>

namespace host {

void set_environment(const std::string& variable, const std::string& value);

}  // namespace host

#endif
