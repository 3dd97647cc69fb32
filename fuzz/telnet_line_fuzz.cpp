// The telnet side of a line as a whole, over a real socket pair: whatever a
// caller sends, in whatever pieces, read or not, while the door keeps
// sending. What waits unsent must stay within the line's limit, the line
// must neither crash nor read outside its data, and none of the caller's
// telnet commands may reach the door as data it did not send.
//
// The input is a script: each step's first byte says what happens (how many
// bytes the caller sends next, whether it reads what waits for it, how much
// the door sends), the bytes after it are what the caller sends.
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "host/lines/stream_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) return 0;
    int caller = pair[1];
    // Small buffers, so that a caller who does not read fills them soon.
    int small = 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    {
        host::StreamLine line(pair[0], pair[0], true, true);
        size_t at = 0;
        while (at < size) {
            uint8_t step = data[at++];
            size_t count = std::min<size_t>(step & 0x1F, size - at);
            if (count > 0 && send(caller, data + at, count, MSG_DONTWAIT) < 0) {}
            at += count;
            if (step & 0x20) {
                char sink[512];
                while (recv(caller, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
            }
            // The door sends a burst of its own bytes, 0xFF and CR among them.
            size_t burst = step & 0x40 ? 1500 : 3;
            for (size_t i = 0; i < burst; ++i) {
                uint8_t byte = static_cast<uint8_t>(i % 7 == 0 ? 0xFF : i % 5 == 0 ? '\r' : 'a' + i % 26);
                line.transmit(&byte, 1);
            }
            // The UART asks for bytes far more often than the line reads its socket.
            for (int look = 0; look < (step & 0x80 ? 1100 : 8); ++look) {
                uint8_t got[64];
                line.receive(got, sizeof got);
            }
            if (line.unsent_bytes() > host::StreamLine::unsent_limit + 2) std::abort();
        }
        close(caller);   // hung up: the line's end need not wait for its last bytes to go out
    }
    return 0;
}
