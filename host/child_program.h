// Running another program with the terminal handed over, as DOS runs a
// program from the sysop shell: started directly from its path, with no
// arguments and nothing a shell would interpret, and waited for.
#ifndef TOLVARIN_HOST_CHILD_PROGRAM_H
#define TOLVARIN_HOST_CHILD_PROGRAM_H

#include <string>

namespace host {

// The program's exit status (128 + the signal's number when a signal ended
// it), or -1 when it cannot be started. While it runs, the terminal's
// interrupt and quit keys are its own, not a Ctrl-Break for the door.
int run_program_and_wait(const std::string& path);

}  // namespace host

#endif
