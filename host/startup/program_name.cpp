#include "host/startup/program_name.h"

#include <cerrno>

namespace host {

const char* program_name()
{
    // The C library keeps argv[0]'s base name from before main; a program
    // started with no argv[0] at all has none.
    const char* name = program_invocation_short_name;
    return name != nullptr && *name != '\0' ? name : "door";
}

}  // namespace host
