#include "host/startup/program_name.h"

#include "pc/program_name.h"

namespace host {

const char* program_name()
{
    // A program started with no argv[0] at all has no name of its own.
    const char* name = pc::started_name();
    return name != nullptr && *name != '\0' ? name : "door";
}

}  // namespace host
