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
#include "pc/config.h"

namespace pc {

class UartChip {
public:
    // `speed` is what the BBS left the divisor at; `paced` = characters take
    // the time the divisor and word format give, else they move at once.
    //
    // Time, `now`: µs for a paced chip. An unpaced chip's characters take no
    // time, so it counts the PC clock's moments instead (the clock moves on
    // at every entry on the virtual clock, at every sample of the real one):
    // all it ever waits for is the next one.
    UartChip(UartKind kind, std::shared_ptr<LineBackend> line, bool paced, uint32_t speed);

    // A paced chip first catches up to `now`; an unpaced one relies on
    // advance having run at the PC's step before the access, when it was due.
    uint8_t read(uint8_t offset, uint64_t now);
    void write(uint8_t offset, uint8_t value, uint64_t now);
    // Moves characters between the chip and its line up to `now` and
    // samples the modem lines. The PC calls it at the first entry at or
    // after next_step().
    void advance(uint64_t now);
    // When advance next has something to do: a character done, a FIFO
    // time-out, the transmit-empty delay over, or at once (0) after an
    // access that left work or called into a line with news; UINT64_MAX
    // when only the line can bring news.
    uint64_t next_step() const { return step_; }
    // When advance next has something to do on its own, for idle waits:
    // as next_step() but without the looks an access asked for.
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
        // The 16550A holds back the transmit-empty interrupt for about a
        // character after its FIFO ran empty, unless it held two bytes at
        // once since the last one: a program that writes a byte at a time
        // then gets one interrupt for a FIFO's worth.
        bool tx_held_two = false;
        bool thre_delayed = false;
        uint64_t thre_due_us = 0;
        bool line_refused = false;     // the line took nothing at the last offer
        bool timeout_pending = false;
        uint8_t iir = 0x01;
    };

    bool fifo_on() const { return state_.fcr & 0x01; }
    size_t fifo_depth() const { return fifo_on() ? 16 : 1; }
    uint64_t char_time_us() const;
    uint8_t line_status() const;
    uint8_t read_rbr(uint64_t now);
    // Whether it changed anything update() derives.
    bool write_thr(uint8_t value, uint64_t now);
    void write_fcr(uint8_t value);
    bool write_mcr(uint8_t value);   // whether the modem inputs changed
    void move_characters(uint64_t now, bool look);
    // Each of these says whether it changed anything update() looks at.
    // `look` false: the line promised that there is nothing to take.
    bool receive_from_line(uint64_t now, bool look);
    bool transmit_to_line(uint64_t now);
    void start_shifting(uint64_t now);
    void holding_register_emptied(uint64_t now);
    bool holds_for_burst() const { return bursts_; }
    void decide_bursts();
    bool bursts_by_settings() const;
    void send_held_bytes(uint64_t now);
    void schedule_step();
    uint64_t step_for(uint64_t due_us) const;
    bool sample_modem_inputs();
    void update();
    struct Interrupt {
        uint8_t causes;   // by the enable bit that gates each
        uint8_t iir;
        bool level;
    };
    Interrupt derived_interrupt() const;
    void derive_interrupt();
    uint8_t read_register(uint8_t offset, uint64_t now);
    void write_register(uint8_t offset, uint8_t value, uint64_t now);
    void step(uint64_t now);
    void check_kept_state() const;

    UartKind kind_;
    std::shared_ptr<LineBackend> line_;
    bool paced_;
    // The line asks for looks now and then and tells of every other change
    // through may_have_news.
    bool line_tells_news_;
    bool bursts_ = false;   // holds_for_burst()
    State state_;
    bool irq_level_ = false;
    // What derive_interrupt found pending, by the enable bit that gates it.
    uint8_t pending_causes_ = 0;
    bool last_access_work_ = false;
    uint64_t bytes_sent_ = 0;
    // Paced: when advance next has work of its own; kept by update().
    uint64_t due_us_ = 0;
    uint64_t step_ = 0;           // next_step(), kept by update()
    // An access called into the line and the line may have news, or made
    // room for its bytes: look at it at the next step.
    bool look_soon_ = true;
};

}  // namespace pc

#endif
