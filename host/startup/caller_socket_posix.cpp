#include "host/startup/caller_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace host {

std::string not_a_caller_socket(int fd)
{
    struct stat info{};
    if (fcntl(fd, F_GETFD) < 0 || fstat(fd, &info) != 0) return "";   // reported as not open
    std::string descriptor = "descriptor " + std::to_string(fd);
    if (!S_ISSOCK(info.st_mode)) {
        const char* what = S_ISREG(info.st_mode)   ? "a file"
                           : S_ISDIR(info.st_mode) ? "a folder"
                           : S_ISCHR(info.st_mode) ? "a terminal or device"
                           : S_ISFIFO(info.st_mode) ? "a pipe"
                                                    : "no socket";
        return descriptor + " is " + what + ", not the caller's socket";
    }
    int type = 0, listening = 0;
    socklen_t size = sizeof type;
    getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size);
    size = sizeof listening;
    getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size);
    if (type != SOCK_STREAM) return descriptor + " is a datagram socket, not the caller's connection";
    if (listening) return descriptor + " is a listening socket, not the caller's connection";
    sockaddr_storage peer{};
    size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return descriptor + " is a socket with no caller connected";
    return "";
}

}  // namespace host
