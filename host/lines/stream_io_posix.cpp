#include "host/lines/stream_io.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::stream_io {

bool is_socket(int descriptor)
{
    struct stat info;
    return fstat(descriptor, &info) == 0 && S_ISSOCK(info.st_mode);
}

uint64_t monotonic_us()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

namespace {

long outcome(ssize_t n)
{
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return nothing_now;
    return n <= 0 ? closed : static_cast<long>(n);
}

}  // namespace

long read_some(int descriptor, bool socket, uint8_t* buffer, size_t room)
{
    if (socket) return outcome(recv(descriptor, buffer, room, MSG_DONTWAIT));
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return nothing_now;
    return outcome(read(descriptor, buffer, room));
}

long write_some(int descriptor, bool socket, const char* bytes, size_t count)
{
    if (socket) return outcome(send(descriptor, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL));
    // A pipe or terminal that polls writable takes a page without blocking.
    pollfd ready{descriptor, POLLOUT, 0};
    if (poll(&ready, 1, 0) <= 0) return nothing_now;
    return outcome(write(descriptor, bytes, std::min<size_t>(count, 4096)));
}

void wait_writable(int descriptor, bool, int milliseconds)
{
    pollfd ready{descriptor, POLLOUT, 0};
    poll(&ready, 1, milliseconds);
}

void close_stream(int input, int output, bool socket, bool shut_down)
{
    if (socket && shut_down) shutdown(output, SHUT_RDWR);
    close(input);
    if (output != input) close(output);
}

}  // namespace host::stream_io
