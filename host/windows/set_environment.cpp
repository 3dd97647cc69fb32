#include "host/startup/set_environment.h"

#include <cstdlib>

namespace host {

// The C run-time's copy, which getenv reads, and the process's own, which a
// program the door starts inherits.
void set_environment(const std::string& variable, const std::string& value)
{
    _putenv_s(variable.c_str(), value.c_str());
}

}  // namespace host
