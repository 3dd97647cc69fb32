// Bytes for the sysop's terminal or transcript that never hold the door up.
// A terminal stopped with Ctrl-S, or a standard output that nobody reads (a
// BBS that never drains its pipe), would block a plain write for as long as
// it likes, and with it the caller's line, the carrier watch, the time
// limits and closing. What cannot go out at once is held, up to
// held_limit bytes, and sent at the next chance; beyond that it is dropped:
// a transcript then misses a stretch, the screen is drawn again anyway.
#ifndef TOLVARIN_HOST_SYSOP_SYSOP_OUTPUT_H
#define TOLVARIN_HOST_SYSOP_SYSOP_OUTPUT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

class SysopOutput {
public:
    static constexpr size_t held_limit = 64 * 1024;

    // -1: nowhere (every byte is dropped).
    explicit SysopOutput(int descriptor);
    ~SysopOutput();
    SysopOutput(const SysopOutput&) = delete;
    SysopOutput& operator=(const SysopOutput&) = delete;

    void write(std::string_view bytes);
    // Sends what is held, as far as it goes at once.
    void send_held();
    // Program end: keeps sending for at most `milliseconds`, then drops the rest.
    void finish(int milliseconds);
    size_t held() const { return held_.size(); }
    size_t dropped() const { return dropped_; }
    // Why the place took no more bytes (errno of the write that failed: EFBIG
    // past the file-size limit, ENOSPC, EIO, EPIPE...), 0 while it takes them.
    int failure() const { return failure_; }

private:
    int descriptor_;
    int writer_;           // an open file of its own that never waits, or descriptor_
    bool own_writer_ = false;
    bool socket_ = false;
    std::string held_;
    size_t dropped_ = 0;
    int failure_ = 0;
};

}  // namespace host

#endif
