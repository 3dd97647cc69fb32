// A paced UART's timing: each character takes the time its divisor and
// word format give, on the PC's clock in µs. The receiver takes one
// character per character time, the shift register sends one, the 16550A's
// transmit-empty hold and its character time-out run in character times.
#ifndef TOLVARIN_PC_HW_UART_PACED_H
#define TOLVARIN_PC_HW_UART_PACED_H

#include <cstdint>

#include "pc/hw/line_backend.h"
#include "pc/hw/uart_state.h"

namespace pc {

class PacedTiming {
public:
    using Time = uint64_t;   // µs on the PC's clock

    static uint64_t char_time_us(const UartState& s);

    // The shift register takes the FIFO's next character, if it is free.
    void start_shifting(UartState& s, uint64_t now);
    // Characters done shifting by `now` go to the line (or, in loopback,
    // to the receiver); whether any did.
    bool transmit(UartState& s, LineBackend* line, uint64_t now, uint64_t& bytes_sent);
    // Characters the line delivered by `now`; `look` false: the line
    // promised there is nothing to take.
    bool receive(UartState& s, LineBackend& line, uint64_t now, bool look);
    void byte_read(uint64_t now) { rx_quiet_since_us_ = now; }
    // Four character times without a character in or out of a receive FIFO
    // that holds one.
    bool receiver_timed_out(const UartState& s, uint64_t now) const;
    bool hold_over(uint64_t now) const { return now >= thre_due_us_; }

    // When the registers next show something new on their own, or
    // UINT64_MAX when only the line can bring news.
    uint64_t next_event_us(const UartState& s) const;
    // The same, kept from the last change of the state.
    void work_out_due(const UartState& s) { due_us_ = next_event_us(s); }
    uint64_t due_us() const { return due_us_; }
    bool due(uint64_t now) const { return now >= due_us_; }

private:
    void holding_register_emptied(UartState& s, uint64_t now);

    uint64_t tsr_done_us_ = 0;
    uint64_t next_rx_us_ = 0;          // the earliest a next character can have arrived
    bool rx_line_busy_ = false;        // the line handed a character at the last look
    uint64_t rx_quiet_since_us_ = 0;   // last character in or RBR read, for the time-out
    uint64_t thre_due_us_ = 0;         // while the transmit-empty interrupt is held back
    uint64_t due_us_ = 0;
};

}  // namespace pc

#endif
