// Sockets as the Windows program meets them: as handles. Reading and
// writing go through overlapped ReadFile and WriteFile on the handle, which
// every Windows socket is, rather than through recv() and send(): those know
// only the sockets their own process made or was handed by the socket
// layer's own duplication, and under Wine a socket inherited from the BBS is
// not one of them. Waiting is on the events of those reads and writes.
#ifndef TOLVARIN_HOST_WINDOWS_SOCKET_HANDLE_H
#define TOLVARIN_HOST_WINDOWS_SOCKET_HANDLE_H

#include <windows.h>

namespace host {

// A socket of this process's socket layer.
bool known_socket(HANDLE handle);
// That, or a handle that is one for the system (neither file nor console
// nor pipe) where that layer cannot tell: for a handle the BBS names as
// its caller's socket.
bool is_socket_handle(HANDLE handle);
// The handle a stream line's descriptor stands for: 0-2 are the C
// run-time's standard descriptors, any other number a socket's handle.
HANDLE stream_handle(int descriptor);
// Set once bytes from the caller wait to be taken, or the connection
// ended; a read is begun when none is under way. For a pipe, file or
// console (stdio) its reader's event.
HANDLE read_ready_event(int descriptor);
// Set once the write under way has ended; nullptr when none is.
HANDLE write_done_event(int descriptor);

}  // namespace host

#endif
