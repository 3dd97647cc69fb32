// The name every message of the host side begins with: the running
// program's own, as it was started (argv[0]'s base name), so that a door
// built on the kit speaks as itself and not as the reading room.
#ifndef TOLVARIN_HOST_STARTUP_PROGRAM_NAME_H
#define TOLVARIN_HOST_STARTUP_PROGRAM_NAME_H

namespace host {

// Never empty; allocates nothing, so the out-of-memory path may use it.
const char* program_name();

}  // namespace host

#endif
