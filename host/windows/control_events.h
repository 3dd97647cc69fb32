// The Windows side of host/signals.h: console control events stand where
// Linux has signals. Ctrl-C and Ctrl-Break are SIGINT (but while a program
// from the sysop's shell has the console they are its own), a closed console
// window, the sysop logging off and the system shutting down are SIGHUP
// (the caller's line is dropped where there is one, else a Ctrl-Break).
// Windows runs the handler on a thread of its own and ends the program as
// soon as it returns from a close, logoff or shutdown; so for those it waits,
// up to the few seconds Windows grants, until the door has closed in order.
#ifndef TOLVARIN_HOST_WINDOWS_CONTROL_EVENTS_H
#define TOLVARIN_HOST_WINDOWS_CONTROL_EVENTS_H

#include <windows.h>

namespace host {

// Set when a control event came; the host's idle wait wakes on it.
HANDLE control_event_wake();
// The program is ending: a close handler waiting on it may return.
void note_program_ending();

}  // namespace host

#endif
