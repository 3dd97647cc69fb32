// One 8250, 16450 or 16550A UART: its registers, FIFOs and interrupt logic
// (here), with its character timing in one of two pacings (uart_paced.h,
// uart_unpaced.h) and a line back-end plugged into its serial side. The
// chip knows nothing of the bus or the 8259; pc/hw/uart.cpp wires it to
// both. Its registers and their bits are named in pc/hw/uart_registers.h,
// their record is pc/hw/uart_state.h.
#ifndef TOLVARIN_PC_HW_UART_CHIP_H
#define TOLVARIN_PC_HW_UART_CHIP_H

#include <cstdint>
#include <functional>
#include <memory>

#include "pc/config.h"
#include "pc/hw/line_backend.h"
#include "pc/hw/moment.h"
#include "pc/hw/uart_paced.h"
#include "pc/hw/uart_state.h"
#include "pc/hw/uart_unpaced.h"

namespace pc {

// The PC's time at an access: a paced chip reads the µs, an unpaced one
// the moment.
struct UartTime {
    uint64_t us;
    Moment moment;
};

class UartChip {
public:
    // `speed` is what the BBS left the divisor at; `paced` = characters take
    // the time the divisor and word format give, else they move at once.
    UartChip(UartKind kind, std::shared_ptr<LineBackend> line, bool paced, uint32_t speed);

    // A paced chip first catches up to `now`; an unpaced one relies on
    // advance having run at the PC's step before the access, when it was due.
    uint8_t read(uint8_t offset, UartTime now);
    void write(uint8_t offset, uint8_t value, UartTime now);
    // Moves characters between the chip and its line up to `now` and
    // samples the modem lines. The PC calls it when step_due says so.
    void advance(UartTime now);
    // Whether advance has something to do at `now`: a character done, a
    // FIFO time-out, the transmit-empty hold over, or a look an access asked
    // for (it called into the line, which may have news, or made room).
    bool step_due(UartTime now) const;
    // The UART's periodic look at the host's side of its line (a socket's
    // bytes wait there until read): the chip looks at the line at its next
    // step. Returns the spell until the next one (LineBackend::look_at_host).
    uint64_t look_at_host();
    // When the PC should next ask: at `at_us` on its clock (0: at once,
    // never_us: only the line can bring news), or at the clock's next moment.
    static constexpr uint64_t never_us = UINT64_MAX;
    struct NextStep {
        uint64_t at_us;
        bool at_next_moment;
    };
    NextStep next_step(Moment now) const;
    // When advance next has something to do on its own, in µs, for idle
    // waits: as next_step but without the looks an access asked for. An
    // unpaced chip answers 0 (the next moment comes at once) or never_us.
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
    bool paced() const { return paced_; }

private:
    struct Interrupt {
        uint8_t causes;   // by the enable bit that gates each
        uint8_t iir;
        bool level;
    };

    uint8_t line_status() const;
    uint8_t read_register(uint8_t offset, UartTime now);
    void write_register(uint8_t offset, uint8_t value, UartTime now);
    uint8_t read_rbr(UartTime now);
    // Whether it changed anything update() derives.
    bool write_thr(uint8_t value, UartTime now);
    void write_divisor(uint16_t divisor);
    void write_fcr(uint8_t value);
    bool write_mcr(uint8_t value);   // whether the modem inputs changed
    void step(UartTime now);
    template <class Pacing>
    void move_characters(Pacing& pacing, typename Pacing::Time now, bool look);
    void decide_bursts();
    void send_held_bytes(UartTime now);
    bool sample_modem_inputs();
    void update();
    Interrupt derived_interrupt() const;
    void derive_interrupt();
    void check_kept_state() const;

    UartKind kind_;
    std::shared_ptr<LineBackend> line_;
    bool paced_;
    // The line named a spell at its first look: it asks for looks now and
    // then and tells of every other change through may_have_news.
    bool line_tells_news_;
    UartState state_;
    PacedTiming paced_timing_;       // used when paced_
    UnpacedTiming unpaced_timing_;   // used when not
    bool irq_level_ = false;
    // What derive_interrupt found pending, by the enable bit that gates it.
    uint8_t pending_causes_ = 0;
    bool last_access_work_ = false;
    uint64_t bytes_sent_ = 0;
    // An access called into the line and the line may have news, or made
    // room for its bytes, or the host's side was looked at: look at the line
    // at the next step.
    bool look_soon_ = true;
};

}  // namespace pc

#endif
