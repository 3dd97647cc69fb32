// Windows sockets need their library started once before the first call.
#ifndef TOLVARIN_HOST_WINDOWS_WINSOCK_H
#define TOLVARIN_HOST_WINDOWS_WINSOCK_H

namespace host {

// Starts Winsock 2.2 at the first call; later calls do nothing.
void start_winsock();

}  // namespace host

#endif
