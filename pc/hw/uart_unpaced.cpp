#include "pc/hw/uart_unpaced.h"

#include <algorithm>

namespace pc {

void UnpacedTiming::decide_bursts(const UartState& s, bool line_tells_news)
{
    bursts_ = line_tells_news && s.fifo_on() && !s.loopback();
}

// The hold that the first held byte began ends no sooner than their burst.
bool UnpacedTiming::joins_burst(const UartState& s) const
{
    return bursts_ && s.shifting && !s.thre_pending && (!s.thre_delayed || thre_due_ >= tsr_done_) &&
           s.tx_fifo.size() < s.fifo_depth();
}

bool UnpacedTiming::send_held(UartState& s, LineBackend* line, Moment now, uint64_t& bytes_sent)
{
    if (!s.shifting) return false;
    tsr_done_ = std::min(tsr_done_, now);
    return transmit(s, line, now, bytes_sent);
}

void UnpacedTiming::start_shifting(UartState& s, Moment now)
{
    if (!s.load_shift_register()) return;
    tsr_done_ = bursts_ ? now.next() : now;
    if (s.tx_fifo.empty()) holding_register_emptied(s, now);
}

// The hold lasts to the clock's next moment, and the bytes a program queues
// meanwhile go out together.
void UnpacedTiming::holding_register_emptied(UartState& s, Moment now)
{
    if (s.holds_transmit_empty()) thre_due_ = now.next();
}

bool UnpacedTiming::transmit(UartState& s, LineBackend* line, Moment now, uint64_t& bytes_sent)
{
    bool moved = false;
    while (s.shifting && tsr_done_ <= now) {
        if (s.loopback()) {
            s.loop_back();
            moved = true;
            start_shifting(s, now);
            continue;
        }
        // The shifter's character and the whole FIFO behind it, in one call.
        uint8_t burst[ByteFifo::capacity + 1];
        burst[0] = s.tsr_byte;
        size_t following = s.tx_fifo.size();
        s.tx_fifo.copy_front(burst + 1, following);
        size_t count = following + 1;
        size_t taken = line ? line->transmit(burst, count) : count;
        s.line_refused = taken == 0;
        if (taken == 0) {
            tsr_done_ = now;   // offered again at the next look
            return moved;
        }
        moved = true;
        bytes_sent += taken;
        s.tx_fifo.drop_front(taken - 1);
        if (taken > 1 && s.tx_fifo.empty()) holding_register_emptied(s, now);
        s.shifting = false;
        start_shifting(s, now);
    }
    return moved;
}

bool UnpacedTiming::receive(UartState& s, LineBackend& line, Moment, bool look)
{
    size_t room = s.fifo_depth() - std::min(s.fifo_depth(), s.rx_fifo.size());
    if (room == 0 || !look) return false;
    uint8_t bytes[16];
    size_t n = line.receive(bytes, room);
    for (size_t i = 0; i < n; ++i) s.receive(bytes[i]);
    return n != 0;
}

Moment UnpacedTiming::next_step(const UartState& s) const
{
    Moment step = no_moment;
    if (s.shifting) step = tsr_done_;
    if (!s.timeout_pending && !s.rx_fifo.empty()) step = Moment{0};
    if (s.thre_delayed) step = std::min(step, thre_due_);
    return step;
}

}  // namespace pc
