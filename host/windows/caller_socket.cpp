/*
 * Checks a handle number that should be the caller's socket and answers with a sentence on what is
 * wrong with it, or with an empty string when nothing speaks against it. The tests run from the
 * general to the particular: an open handle, a socket, a stream, not listening, a peer at the
 * other end. The first that fails gives the answer.
 */
#include "host/startup/caller_socket.h"

#include <winsock2.h>
#include <windows.h>

#include "host/windows/socket_handle.h"
#include "host/windows/winsock.h"

namespace host {

std::string not_a_caller_socket(int descriptor)
{
    start_winsock();
    HANDLE object = reinterpret_cast<HANDLE>(static_cast<intptr_t>(descriptor));
    DWORD flags = 0;
    if (!GetHandleInformation(object, &flags)) return "";   // reported as not open
    std::string handle = "handle " + std::to_string(descriptor);
    if (!is_socket_handle(object)) {
        // GetFileType reports a socket as a pipe too, so "a pipe" is right only because
        // is_socket_handle has ruled sockets out.
        DWORD kind = GetFileType(object);
        const char* what = kind == FILE_TYPE_DISK   ? "a file"
                           : kind == FILE_TYPE_CHAR ? "a console or device"
                           : kind == FILE_TYPE_PIPE ? "a pipe"
                                                    : "no socket";
        return handle + " is " + what + ", not the caller's socket";
    }
    // What the socket is, where this process's socket layer can tell (an
    // inherited socket under Wine it cannot).
    SOCKET socket = reinterpret_cast<SOCKET>(object);
    int type = 0;
    int size = sizeof type;
    if (getsockopt(socket, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) != 0) return "";
    BOOL listening = FALSE;
    size = sizeof listening;
    // If this query fails, `listening` stays FALSE and the peer test decides.
    getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, reinterpret_cast<char*>(&listening), &size);
    if (type != SOCK_STREAM) return handle + " is a datagram socket, not the caller's connection";
    if (listening) return handle + " is a listening socket, not the caller's connection";
    sockaddr_storage peer{};
    size = sizeof peer;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return handle + " is a socket with no caller connected";
    return "";
}

}  // namespace host
