// The running program's name as it was started (argv[0]'s base name, and
// on Windows without its .exe), for the few messages the PC itself prints
// and for the host's. Null or empty when the program was started without
// one. Allocates nothing, so the out-of-memory path may use it.
#ifndef TOLVARIN_PC_PROGRAM_NAME_H
#define TOLVARIN_PC_PROGRAM_NAME_H

namespace pc {

const char* started_name();

}  // namespace pc

#endif
