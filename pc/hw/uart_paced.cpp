#include "pc/hw/uart_paced.h"

#include <algorithm>
#include <limits>

namespace pc {
namespace {

using namespace uart;

// A refused character is offered to the line again after this long at the
// least, so a stalled line does not make the virtual clock crawl.
constexpr uint64_t retry_us = 1000;
// A line whose output is held back (a full connection or device) wakes the
// host when it can write again, and what the connection or device already
// holds keeps the caller busy meanwhile: the UART need only look now and
// then, so a caller who stops reading costs about nothing.
constexpr uint64_t held_retry_us = 50000;

}  // namespace

uint64_t PacedTiming::char_time_us(const UartState& s)
{
    // In half bits: start bit, 5-8 data bits, optional parity, 1, 1.5 or 2 stop bits.
    unsigned word = 5 + (s.lcr & 0x03);
    unsigned half_bits = 2 + 2 * word + ((s.lcr & 0x08) ? 2 : 0);
    half_bits += (s.lcr & 0x04) ? (word == 5 ? 3 : 4) : 2;
    uint64_t divisor = s.divisor ? s.divisor : 65536;
    return (half_bits * divisor * 1000000 + 2 * clock_bits_per_second - 1) / (2 * clock_bits_per_second);
}

void PacedTiming::start_shifting(UartState& s, uint64_t now)
{
    if (!s.load_shift_register()) return;
    tsr_done_us_ = now + char_time_us(s);
    if (s.tx_fifo.empty()) holding_register_emptied(s, now);
}

// The hold lasts a character time less the stop bit.
void PacedTiming::holding_register_emptied(UartState& s, uint64_t now)
{
    uint64_t char_time = char_time_us(s);
    uint64_t stop_bit = char_time / (7 + (s.lcr & 0x03));   // start, 5-8 data, stop
    if (s.holds_transmit_empty()) thre_due_us_ = now + char_time - stop_bit;
}

bool PacedTiming::transmit(UartState& s, LineBackend* line, uint64_t now, uint64_t& bytes_sent)
{
    bool moved = false;
    uint64_t step = char_time_us(s);
    while (s.shifting && tsr_done_us_ <= now) {
        if (s.loopback()) {
            s.loop_back();
            rx_quiet_since_us_ = now;
            moved = true;
            start_shifting(s, tsr_done_us_);
            continue;
        }
        // The shifter's character and the FIFO's that followed it by now go
        // to the line in one burst.
        uint8_t burst[ByteFifo::capacity + 1];
        burst[0] = s.tsr_byte;
        size_t following = std::min<uint64_t>(s.tx_fifo.size(), (now - tsr_done_us_) / step);
        s.tx_fifo.copy_front(burst + 1, following);
        size_t count = following + 1;
        size_t taken = line ? line->transmit(burst, count) : count;
        s.line_refused = taken == 0;
        if (taken == 0) {
            tsr_done_us_ = now + std::max(line->wake_descriptors().writable >= 0 ? held_retry_us : retry_us, step);
            return moved;
        }
        moved = true;
        bytes_sent += taken;
        s.tx_fifo.drop_front(taken - 1);
        if (taken > 1 && s.tx_fifo.empty()) holding_register_emptied(s, now);
        s.shifting = false;
        start_shifting(s, tsr_done_us_ + (taken - 1) * step);
    }
    return moved;
}

// One character per character time, whether or not it is read; a line that
// holds its bytes keeps them while the receiver is full.
bool PacedTiming::receive(UartState& s, LineBackend& line, uint64_t now, bool look)
{
    bool arrived = false;
    bool holds = line.holds_bytes_until_taken();
    while (next_rx_us_ <= now) {
        uint8_t byte;
        // A full receiver on a holding line: reading it brings the next look.
        if ((holds && s.rx_fifo.size() >= s.fifo_depth()) || !look || line.receive(&byte, 1) == 0) {
            next_rx_us_ = now;
            rx_line_busy_ = false;
            return arrived;
        }
        s.receive(byte);
        rx_quiet_since_us_ = next_rx_us_;
        next_rx_us_ += char_time_us(s);
        rx_line_busy_ = true;
        arrived = true;
    }
    return arrived;
}

bool PacedTiming::receiver_timed_out(const UartState& s, uint64_t now) const
{
    return s.fifo_on() && !s.rx_fifo.empty() && !s.timeout_pending &&
           now >= rx_quiet_since_us_ + 4 * char_time_us(s);
}

uint64_t PacedTiming::next_event_us(const UartState& s) const
{
    uint64_t next = std::numeric_limits<uint64_t>::max();
    if (s.thre_delayed) next = thre_due_us_;
    if (s.shifting) {
        // The registers show nothing new until the FIFO runs empty; the
        // characters before that reach the line in a burst then. In loopback
        // each one arrives in the receiver, and a refused one is offered
        // again at its time.
        uint64_t shown = tsr_done_us_;
        bool burst = !s.loopback() && !s.line_refused && !s.tx_fifo.empty();
        if (burst) shown += (s.tx_fifo.size() - 1) * char_time_us(s);
        next = std::min(next, shown);
    }
    if (rx_line_busy_) next = std::min(next, next_rx_us_);
    if (s.fifo_on() && !s.rx_fifo.empty() && !s.timeout_pending)
        next = std::min(next, rx_quiet_since_us_ + 4 * char_time_us(s));
    return next;
}

}  // namespace pc
