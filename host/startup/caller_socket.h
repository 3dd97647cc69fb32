// A telnet caller's line is a connected stream socket. Anything else the
// number in DOOR32.SYS may name (a file, a folder, a listening or datagram
// socket, the door's own standard error) carries no caller: the door would
// run for no one, or send its telnet negotiation where the sysop reads.
#ifndef TOLVARIN_HOST_STARTUP_CALLER_SOCKET_H
#define TOLVARIN_HOST_STARTUP_CALLER_SOCKET_H

#include <string>

namespace host {

// What `descriptor` (on Windows: the socket's handle) is instead of a
// caller's socket; "" when it is one, or when it is not open at all (the
// line's opening reports that).
std::string not_a_caller_socket(int descriptor);

}  // namespace host

#endif
