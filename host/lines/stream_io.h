// The system calls under a stream line, without waiting: a socket (on
// Windows its handle), or a pipe, file or terminal (the C run-time's
// descriptor there, as standard input and output are).
#ifndef TOLVARIN_HOST_LINES_STREAM_IO_H
#define TOLVARIN_HOST_LINES_STREAM_IO_H

#include <cstddef>
#include <cstdint>

namespace host::stream_io {

bool is_socket(int descriptor);
uint64_t monotonic_us();

// What a read or write came to: bytes (> 0), or one of these.
constexpr long closed = 0;          // the far end closed, or the stream failed for good
constexpr long nothing_now = -1;    // it would have to wait

long read_some(int descriptor, bool socket, uint8_t* buffer, size_t room);
long write_some(int descriptor, bool socket, const char* bytes, size_t count);
// Waits until `descriptor` may take bytes again, at most `milliseconds`.
void wait_writable(int descriptor, bool socket, int milliseconds);
// Closes both; `shut_down` (a hang-up) first ends a socket's connection
// both ways, for every process that shares it.
void close_stream(int input, int output, bool socket, bool shut_down);

}  // namespace host::stream_io

#endif
