#include "pc/program_name.h"

#include <cerrno>

namespace pc {

// The C library keeps argv[0]'s base name from before main.
const char* started_name() { return program_invocation_short_name; }

}  // namespace pc
