// The telnet side of a line as a whole, over a socket pair in this process:
// whatever a caller sends, in whatever pieces, read or not, while the door
// keeps sending. What waits unsent must stay within the line's limit, the
// line must neither crash nor read outside its data, and no telnet command of
// the caller's may reach the door as data: every 0xFF the door gets stands
// for an IAC IAC pair the caller sent.
//
// The input is a script: each step's first byte says what happens (how many
// bytes the caller sends next, whether it reads what waits for it, how much
// the door sends, whether the PC goes idle), the bytes after it are what the
// caller sends. Nothing waits: every socket call returns at once.
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "host/lines/stream_line.h"

namespace {

// The door's bytes, text with a 0xFF and a CR now and then, offered in
// pieces until the line refuses one; a refused piece waits for the next step
// as the UART waits before it offers its burst again. (The UART offers 17
// bytes at most; larger pieces spare the fuzzer a send on every one once a
// batch waits, and the line takes part of a piece near its limit all the same.)
void door_sends(host::StreamLine& line, size_t count)
{
    static const std::string text = [] {
        std::string bytes(16384, 0);
        for (size_t at = 0; at < bytes.size(); ++at)
            bytes[at] = static_cast<char>(at % 97 == 0 ? 0xFF : at % 61 == 0 ? '\r' : 'a' + at % 26);
        return bytes;
    }();
    const size_t burst = 509;
    size_t sent = 0;
    while (sent < count) {
        size_t size = std::min(burst, count - sent);
        size_t taken = line.transmit(reinterpret_cast<const uint8_t*>(text.data()) + sent % (text.size() - burst), size);
        if (taken == 0) return;
        sent += taken;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) return 0;
    int caller = pair[1];
    // Small buffers, so that a caller who does not read fills them soon.
    int small = 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    static const size_t door_bursts[4] = {3, 64, 1500, 4000};
    size_t caller_iacs = 0, door_got_ff = 0;
    {
        host::StreamLine line(pair[0], pair[0], true, true);
        size_t at = 0;
        while (at < size) {
            uint8_t step = data[at++];
            size_t count = std::min<size_t>(step & 0x0F, size - at);
            ssize_t went = count > 0 ? send(caller, data + at, count, MSG_DONTWAIT) : 0;
            for (ssize_t i = 0; i < went; ++i) caller_iacs += data[at + i] == 0xFF;
            at += count;
            if (step & 0x10) {
                char sink[4096];
                while (recv(caller, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
            }
            door_sends(line, door_bursts[step >> 6]);
            // The PC about to go idle pushes out what it batched, and its
            // next look reads the socket; a busy PC looks again and again
            // without the line reading, until a full batch is written.
            if (step & 0x20) line.flush();
            for (int look = 0; look < 8; ++look) {
                uint8_t got[64];
                size_t n = line.receive(got, sizeof got);
                for (size_t i = 0; i < n; ++i) door_got_ff += got[i] == 0xFF;
            }
            if (line.unsent_bytes() > host::StreamLine::unsent_limit + 2) std::abort();
            if (2 * door_got_ff > caller_iacs) std::abort();
        }
        close(caller);   // hung up: the line's end need not wait for its last bytes to go out
    }
    return 0;
}
