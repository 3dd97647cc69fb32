// The sysop's terminal given back on every way out of screen mode, also the
// ones that skip the orderly close: exit() from anywhere, and signals that
// end the program (a crash, an abort, a hang-up or termination nobody else
// handles). The bytes that end screen mode are worked out while the terminal
// is taken, so the signal handler only writes them and resets the terminal's
// modes, both of which are safe inside a signal handler.
#ifndef TOLVARIN_HOST_SYSOP_TERMINAL_RESTORE_H
#define TOLVARIN_HOST_SYSOP_TERMINAL_RESTORE_H

#include <string>

#include <termios.h>

namespace host {

// Puts the handlers in place; done before the terminal library starts, so
// that it finds the ending signals taken and leaves them to this module.
void prepare_terminal_restore();
// From now on, any abnormal end writes `restore_bytes` to `descriptor` and
// puts back `modes` (when `have_modes`).
void arm_terminal_restore(int descriptor, const termios& modes, bool have_modes, const std::string& restore_bytes);
// The orderly close did the work; nothing more to do on the way out.
void disarm_terminal_restore();

}  // namespace host

#endif
