// One 8250, 16450 or 16550A UART: its registers, FIFOs, interrupt logic and
// character timing, with a line back-end plugged into its serial side. The
// chip knows nothing of the bus or the 8259; pc/hw/uart.cpp wires it to both.
// Its registers and their bits are named in pc/hw/uart_registers.h.
#ifndef TOLVARIN_PC_HW_UART_CHIP_H
#define TOLVARIN_PC_HW_UART_CHIP_H

#include <cstdint>
#include <functional>
#include <memory>

#include "pc/hw/byte_fifo.h"
#include "pc/hw/line_backend.h"
#include "pc/machine.h"

namespace pc {

class UartChip {
public:
    // `speed` is what the BBS left the divisor at; `paced` = characters take
    // the time the divisor and word format give, else they move at once.
    UartChip(UartKind kind, std::shared_ptr<LineBackend> line, bool paced, uint32_t speed);

    // A paced chip first catches up to `now_us`; an unpaced one relies on
    // advance having run at the PC's step before the access.
    uint8_t read(uint8_t offset, uint64_t now_us);
    void write(uint8_t offset, uint8_t value, uint64_t now_us);
    // Moves characters between the chip and its line up to `now_us` and
    // samples the modem lines. Called at every step of the PC, so the usual
    // step of an unpaced chip (no news on the line, nothing shifting, no
    // time-out to raise) stays here in line.
    void advance(uint64_t now_us)
    {
        bool look = !line_ || line_->may_have_news();
        bool due = paced_ ? now_us >= due_us_ : state_.shifting || (!state_.timeout_pending && !state_.rx_fifo.empty());
        if (look || due) move_characters(now_us, look);
    }
    // When advance next has something to do on its own (a character done, a
    // FIFO time-out); UINT64_MAX when only the line can bring news.
    uint64_t next_event_us() const;

    // The program has ended: what the holding register, the FIFO and the
    // shift register hold goes out to the line now, as a real UART goes on
    // sending after its program has exited. Stops where the line takes no
    // more.
    void finish_sending();

    bool irq_line() const { return irq_level_; }
    // Called whenever the level of the interrupt output changes.
    std::function<void(bool level)> on_irq_change;

    // Whether the last read or write did work: moved a byte, changed a
    // setting or consumed a status. Polling the status, rewriting a register
    // with what it holds, arming or disarming an interrupt and the reads of
    // an interrupt that finds nothing to do are not.
    bool last_access_was_work() const { return last_access_work_; }

    LineBackend* line() const { return line_.get(); }
    uint64_t bytes_sent() const { return bytes_sent_; }   // handed to the line
    // An unpaced chip never looks at the time, so callers may pass 0.
    bool paced() const { return paced_; }

private:
    // Everything the registers show, in one record.
    struct State {
        ByteFifo rx_fifo;              // holds 1 byte (the RBR) unless FIFOs are on
        ByteFifo tx_fifo;              // holds 1 byte (the THR) unless FIFOs are on
        bool shifting = false;         // the transmit shift register holds tsr_byte
        uint8_t tsr_byte = 0;
        uint64_t tsr_done_us = 0;
        uint64_t next_rx_us = 0;       // the earliest a next character can have arrived
        bool rx_line_busy = false;     // the line handed a character at the last look
        uint64_t rx_quiet_since_us = 0; // last character in or RBR read, for the time-out
        uint8_t ier = 0, fcr = 0, lcr = 0x03, mcr = 0, scratch = 0;
        uint8_t lsr_errors = 0;        // overrun, parity, framing, break (bits 1-4)
        uint8_t msr_inputs = 0;        // CTS, DSR, RI, DCD as bits 4-7
        uint8_t msr_deltas = 0;        // bits 0-3
        uint16_t divisor = 1;
        bool thre_pending = false;     // the transmit-empty interrupt is latched
        bool line_refused = false;     // the line took nothing at the last offer
        bool timeout_pending = false;
        uint8_t iir = 0x01;
    };

    bool fifo_on() const { return state_.fcr & 0x01; }
    size_t fifo_depth() const { return fifo_on() ? 16 : 1; }
    uint64_t char_time_us() const;
    uint8_t line_status() const;
    uint8_t read_rbr(uint64_t now_us);
    void write_thr(uint8_t value, uint64_t now_us);
    void write_fcr(uint8_t value);
    void write_mcr(uint8_t value);
    void move_characters(uint64_t now_us, bool look);
    // Each of these says whether it changed anything update() looks at.
    // `look` false: the line promised that there is nothing to take.
    bool receive_from_line(uint64_t now_us, bool look);
    bool transmit_to_line(uint64_t now_us);
    void start_shifting(uint64_t now_us);
    bool sample_modem_inputs();
    void update();

    UartKind kind_;
    std::shared_ptr<LineBackend> line_;
    bool paced_;
    State state_;
    bool irq_level_ = false;
    bool last_access_work_ = false;
    uint64_t bytes_sent_ = 0;
    // Paced: when advance next has work of its own; kept by update().
    uint64_t due_us_ = 0;
};

}  // namespace pc

#endif
