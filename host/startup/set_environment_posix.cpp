/*
 * Sets the variable through setenv, whose last argument 1 replaces an existing value.
 */
#include "host/startup/set_environment.h"

#include <cstdlib>

namespace host {

void set_environment(const std::string& variable, const std::string& value)
{
    setenv(variable.c_str(), value.c_str(), 1);
}

}  // namespace host
