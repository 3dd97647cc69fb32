#include "host/lines/stream_line.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "host/lines/stream_io.h"
#include "host/signals.h"

namespace host {

namespace {

constexpr size_t write_batch = 8 * 1024;          // written at once when this much waits
// Output waits for a batch, or this long at most while the PC stays busy;
// when it goes idle it flushes at once.
constexpr uint64_t longest_hold_us = 2000;
// While the connection took nothing at the last flush, a look writes again
// only this seldom: the host wakes when the connection can take bytes and
// flushes then.
constexpr uint64_t held_flush_us = 200000;
constexpr int exit_flush_ms = 2000;

using stream_io::monotonic_us;

// Lines still open at program end get their last bytes (the exit line) out.
std::vector<StreamLine*>& live_lines()
{
    // Never destroyed: lines held in other static objects may end after it.
    static auto* lines = new std::vector<StreamLine*>;
    return *lines;
}

void flush_live_lines()
{
    for (StreamLine* line : live_lines()) line->flush_before_exit(exit_flush_ms);
}

}  // namespace

StreamLine::StreamLine(int input_fd, int output_fd, bool telnet, bool close_on_hangup, bool utf8)
    : input_fd_(input_fd), output_fd_(output_fd), close_on_hangup_(close_on_hangup),
      socket_(stream_io::is_socket(output_fd))
{
    if (utf8) utf8_ = std::make_unique<Utf8Caller>();
    live_lines().push_back(this);
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(flush_live_lines); });
    if (telnet) {
        telnet_ = std::make_unique<TelnetFilter>();
        telnet_->start(outgoing_);
        flush();
    }
}

StreamLine::~StreamLine()
{
    flush_before_exit(exit_flush_ms);
    auto& lines = live_lines();
    lines.erase(std::remove(lines.begin(), lines.end(), this), lines.end());
    if (close_on_hangup_ && connected_) stream_io::close_stream(input_fd_, output_fd_, socket_, false);
}

bool StreamLine::carrier_detect() const
{
    return connected_ && !hangup_signalled();
}

bool StreamLine::clear_to_send() const
{
    return unsent_bytes() < unsent_limit;
}

size_t StreamLine::room_to_read() const
{
    constexpr size_t read_size = 4096;
    if (!telnet_) return read_size;   // raw bytes bring no answers
    // Telnet answers are never longer than the requests they answer.
    size_t unsent = unsent_bytes();
    return unsent >= unsent_limit ? 0 : std::min(read_size, unsent_limit - unsent);
}

size_t StreamLine::receive(uint8_t* buffer, size_t capacity)
{
    // What changes through a call from here on (a read, a flush) is news
    // for the next step, and so are bytes left for it.
    news_ = false;
    // The BBS says the caller is gone: the connection is let go of as if
    // the caller had closed it, and nothing more reaches it.
    if (hangup_signalled()) hang_up();
    if (incoming_taken_ == incoming_.size() && read_due_) {
        // A door waiting for its full line looks again and again; a write
        // at each look would only be refused.
        uint64_t since_flush_us = monotonic_us() - last_flush_us_;
        bool may_flush = !output_held_ || since_flush_us >= held_flush_us;
        if (may_flush && outgoing_sent_ < outgoing_.size() && since_flush_us >= longest_hold_us) flush();
        read_due_ = false;
        if (may_flush && connected_ && rts_ && room_to_read() == 0) flush();
        if (connected_ && rts_ && room_to_read() > 0) read_some();
    }
    // RTS low holds back what the socket already gave us too: the door's
    // queue is full, and a byte handed over now would be lost there.
    size_t n = rts_ ? std::min(capacity, incoming_.size() - incoming_taken_) : 0;
    std::copy_n(incoming_.data() + incoming_taken_, n, buffer);
    incoming_taken_ += n;
    if (incoming_taken_ == incoming_.size()) {
        incoming_.clear();
        incoming_taken_ = 0;
    } else {
        news_ = true;
    }
    if (hangup_signalled()) news_ = true;
    return n;
}

void StreamLine::read_some()
{
    news_ = true;
    uint8_t bytes[4096];
    size_t room = std::min(sizeof bytes, room_to_read());
    long n = stream_io::read_some(input_fd_, socket_, bytes, room);
    if (n == stream_io::nothing_now) return;
    if (n == stream_io::closed) {
        hang_up();
        return;
    }
    if (!telnet_ && !utf8_) {
        take_raw(bytes, static_cast<size_t>(n), incoming_);
        return;
    }
    std::string data;
    if (telnet_) telnet_->from_wire(bytes, static_cast<size_t>(n), data, outgoing_);
    else take_raw(bytes, static_cast<size_t>(n), data);
    // The charset is the caller's text, inside telnet's framing.
    if (utf8_) utf8_->from_caller(reinterpret_cast<const uint8_t*>(data.data()), data.size(), incoming_);
    else incoming_ += data;
}

void StreamLine::take_raw(const uint8_t* bytes, size_t count, std::string& out)
{
    // A BBS that does the telnet itself hands us the caller's bytes as they
    // came, and a telnet client whose binary mode was refused sends Enter as
    // CR NUL. The NUL is the telnet's padding; passed on, it would make the
    // door take the caller's next key as the second byte of a two-byte key.
    for (size_t i = 0; i < count; ++i) {
        bool padding = bytes[i] == 0 && after_cr_in_;
        after_cr_in_ = bytes[i] == '\r';
        if (!padding) out.push_back(static_cast<char>(bytes[i]));
    }
}

size_t StreamLine::transmit(const uint8_t* bytes, size_t count)
{
    if (!connected_) return count;   // a dead line swallows what is sent to it
    // Most sends change nothing the UART shows: only one that fills the
    // buffer (CTS drops) is news, and a flush (a batch written, which may
    // find the far end gone) says so itself.
    bool was_clear = clear_to_send();
    size_t taken = queue_for_wire(bytes, count);
    if (clear_to_send() != was_clear) news_ = true;
    return taken;
}

size_t StreamLine::queue_for_wire(const uint8_t* bytes, size_t count)
{
    if (!clear_to_send()) {
        flush();
        if (!clear_to_send()) return 0;
    }
    // Taken while there is room: encoding adds at most a few bytes to each.
    size_t taken = 0;
    if (utf8_) {
        while (taken < count && clear_to_send()) put_on_wire(bytes[taken++]);
    } else if (telnet_) {
        // Telnet's framing at most doubles a byte, so a run of half the room
        // goes to the filter at once and still ends within the limit.
        while (taken < count && clear_to_send()) {
            size_t run = std::min(count - taken, std::max<size_t>(1, (unsent_limit - unsent_bytes()) / 2));
            telnet_->to_wire(bytes + taken, run, outgoing_);
            taken += run;
        }
    } else {
        taken = std::min(count, unsent_limit - unsent_bytes());
        outgoing_.append(reinterpret_cast<const char*>(bytes), taken);
    }
    if (unsent_bytes() >= write_batch) flush();
    return taken;
}

void StreamLine::put_on_wire(uint8_t byte)
{
    std::string text;
    const uint8_t* data = &byte;
    size_t size = 1;
    if (utf8_) {
        utf8_->to_caller(&byte, 1, text);
        data = reinterpret_cast<const uint8_t*>(text.data());
        size = text.size();
    }
    if (telnet_) telnet_->to_wire(data, size, outgoing_);
    else outgoing_.append(reinterpret_cast<const char*>(data), size);
}

void StreamLine::flush()
{
    news_ = true;
    read_due_ = true;
    last_flush_us_ = monotonic_us();
    while (connected_ && outgoing_sent_ < outgoing_.size()) {
        size_t left = outgoing_.size() - outgoing_sent_;
        long n = stream_io::write_some(output_fd_, socket_, outgoing_.data() + outgoing_sent_, left);
        if (n == stream_io::nothing_now) break;
        if (n == stream_io::closed) {
            hang_up();
            return;
        }
        outgoing_sent_ += static_cast<size_t>(n);
    }
    output_held_ = connected_ && outgoing_sent_ < outgoing_.size();
    // A caller who reads slowly but never quite catches up: what went out
    // is let go of now and then, so the buffer holds only what waits.
    if (outgoing_sent_ == outgoing_.size() || outgoing_sent_ >= unsent_limit) {
        outgoing_.erase(0, outgoing_sent_);
        outgoing_sent_ = 0;
    }
}

void StreamLine::flush_before_exit(int milliseconds)
{
    // A connection that took nothing in the first wait would only cost the
    // node its bound a second time.
    if (exit_flush_done_) milliseconds = 0;
    exit_flush_done_ = true;
    uint64_t until = monotonic_us() + static_cast<uint64_t>(milliseconds) * 1000;
    for (;;) {
        flush();
        if (!connected_ || outgoing_.empty()) return;
        uint64_t now = monotonic_us();
        if (now >= until) return;
        stream_io::wait_writable(output_fd_, socket_, static_cast<int>(std::min<uint64_t>((until - now) / 1000 + 1, 100)));
    }
}

void StreamLine::set_data_terminal_ready(bool on)
{
    news_ = true;
    if (dtr_ && !on && connected_) {
        flush();
        hang_up();
    }
    dtr_ = on;
}

void StreamLine::hang_up()
{
    if (!connected_) return;
    connected_ = false;
    incoming_.clear();
    incoming_taken_ = 0;
    outgoing_.clear();
    outgoing_sent_ = 0;
    if (close_on_hangup_) stream_io::close_stream(input_fd_, output_fd_, socket_, true);
}

}  // namespace host
