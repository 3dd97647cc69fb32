// An unpaced UART's timing: its characters take no time, so it counts the
// PC clock's moments (moment.h) instead of µs, and all it ever waits for is
// the next one. The receiver takes what fits at once, so nothing is ever
// overrun. A 16550A with its FIFO on, on a line that tells of its changes,
// holds what a program writes until the next moment and hands it to the
// line in one call: its transmit-empty interrupt would come no sooner, and
// such a line shows nothing of the bytes before a step anyway. A line that
// may change at any moment gets each byte as it is written.
#ifndef TOLVARIN_PC_HW_UART_UNPACED_H
#define TOLVARIN_PC_HW_UART_UNPACED_H

#include <cstdint>

#include "pc/hw/line_backend.h"
#include "pc/hw/moment.h"
#include "pc/hw/uart_state.h"

namespace pc {

class UnpacedTiming {
public:
    using Time = Moment;

    // Asked at every byte written, so worked out whenever the FIFO control
    // or the modem control changes.
    void decide_bursts(const UartState& s, bool line_tells_news);
    bool holds_for_burst() const { return bursts_; }
    // A byte written now joins those held for the next moment without
    // changing when they go or when the transmit-empty interrupt comes.
    bool joins_burst(const UartState& s) const;
    // What is held goes to the line now; whether anything moved.
    bool send_held(UartState& s, LineBackend* line, Moment now, uint64_t& bytes_sent);

    void start_shifting(UartState& s, Moment now);
    bool transmit(UartState& s, LineBackend* line, Moment now, uint64_t& bytes_sent);
    bool receive(UartState& s, LineBackend& line, Moment now, bool look);
    void byte_read(Moment) {}
    // Its four character times are none: a FIFO's bytes time out at the
    // next step.
    bool receiver_timed_out(const UartState& s, Moment) const
    {
        return s.fifo_on() && !s.rx_fifo.empty() && !s.timeout_pending;
    }
    bool hold_over(Moment now) const { return now >= thre_due_; }
    void work_out_due(const UartState&) {}

    // The moment of the next step with work of its own (a held or refused
    // character, the hold's end, bytes for the receiver), or no_moment.
    Moment next_step(const UartState& s) const;
    // Whether an idle wait should end at once, at the next moment: a hold
    // or held bytes. A refused character waits for the line to wake the PC.
    bool wants_next_moment(const UartState& s) const
    {
        return s.thre_delayed || (s.shifting && !s.line_refused);
    }

private:
    void holding_register_emptied(UartState& s, Moment now);

    Moment tsr_done_;   // the shift register's character goes at this moment
    Moment thre_due_;   // while the transmit-empty interrupt is held back
    bool bursts_ = false;
};

}  // namespace pc

#endif
