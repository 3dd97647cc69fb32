#include "pc/hw/uart_chip.h"

#include <algorithm>

#include "pc/hw/oracle.h"
#include "pc/hw/uart_registers.h"

namespace pc {

using namespace uart;

UartChip::UartChip(UartKind kind, std::shared_ptr<LineBackend> line, bool paced, uint32_t speed)
    : kind_(kind), line_(std::move(line)), paced_(paced), line_tells_news_(line_ && line_->look_at_host() != 0)
{
    // As a BBS leaves the port: 8N1 at its speed, DTR, RTS and OUT2 on.
    state_.divisor = static_cast<uint16_t>(std::max<uint32_t>(1, clock_bits_per_second / std::max<uint32_t>(1, speed)));
    state_.mcr = MCR_DTR | MCR_RTS | MCR_OUT2;
    decide_bursts();
    if (line_) {
        line_->set_speed(clock_bits_per_second / state_.divisor);
        line_->set_data_terminal_ready(true);
        line_->set_request_to_send(true);
    }
    state_.thre_pending = true;
    sample_modem_inputs();
    state_.msr_deltas = 0;
    update();
}

uint8_t UartChip::line_status() const
{
    uint8_t lsr = state_.lsr_errors;
    if (!state_.rx_fifo.empty()) lsr |= LSR_DATA_READY;
    if (state_.tx_fifo.empty()) {
        lsr |= LSR_THR_EMPTY;
        if (!state_.shifting) lsr |= LSR_TX_EMPTY;
    }
    return lsr;
}

uint8_t UartChip::read(uint8_t offset, UartTime now)
{
    uint8_t value = read_register(offset, now);
    if constexpr (oracle::enabled) check_kept_state();
    return value;
}

void UartChip::write(uint8_t offset, uint8_t value, UartTime now)
{
    write_register(offset, value, now);
    if constexpr (oracle::enabled) check_kept_state();
}

void UartChip::advance(UartTime now)
{
    step(now);
    if constexpr (oracle::enabled) check_kept_state();
}

bool UartChip::step_due(UartTime now) const
{
    if (look_soon_) return true;
    return paced_ ? paced_timing_.due(now.us) : unpaced_timing_.next_step(state_) <= now.moment;
}

uint64_t UartChip::look_at_host()
{
    look_soon_ = true;
    return line_->look_at_host();
}

UartChip::NextStep UartChip::next_step(Moment now) const
{
    if (look_soon_) return {0, false};
    if (paced_) return {paced_timing_.due_us(), false};
    Moment step = unpaced_timing_.next_step(state_);
    if (step == no_moment) return {never_us, false};
    if (step <= now) return {0, false};
    return {never_us, true};
}

uint64_t UartChip::next_event_us() const
{
    if (paced_) return paced_timing_.due_us();
    return unpaced_timing_.wants_next_moment(state_) ? 0 : never_us;
}

void UartChip::step(UartTime now)
{
    bool look = !line_ || line_->may_have_news();
    look_soon_ = false;
    if (paced_) {
        if (look || paced_timing_.due(now.us)) move_characters(paced_timing_, now.us, look);
    } else if (look || unpaced_timing_.next_step(state_) <= now.moment) {
        move_characters(unpaced_timing_, now.moment, look);
    }
}

uint8_t UartChip::read_register(uint8_t offset, UartTime now)
{
    // An unpaced chip was brought up to date by the PC's step just before.
    if (paced_) step(now);
    bool dlab = state_.lcr & LCR_DLAB;
    uint8_t value = 0xFF;
    last_access_work_ = false;
    // Most reads are a handler's or a waiting loop's looks that change
    // nothing; only one that consumed something needs the state derived anew.
    bool changed = false;
    switch (offset & 7) {
    case RBR:
        last_access_work_ = !dlab && !state_.rx_fifo.empty();
        value = dlab ? static_cast<uint8_t>(state_.divisor) : read_rbr(now);
        // Room in the receiver brings the line's next bytes at the next step.
        if (last_access_work_) update();
        return value;
    case IER:
        value = dlab ? static_cast<uint8_t>(state_.divisor >> 8) : state_.ier;
        break;
    case IIR:
        value = state_.iir;
        // Reading the IIR while it names the transmit-empty interrupt
        // resets that interrupt (as writing the THR does).
        if ((value & 0x0F) == IIR_THR_EMPTY) {
            state_.thre_pending = false;
            changed = true;
        }
        break;
    case LCR:
        value = state_.lcr;
        break;
    case MCR:
        value = state_.mcr;
        break;
    case LSR:
        // Reading the LSR resets its error bits and the line-status interrupt.
        value = line_status();
        last_access_work_ = state_.lsr_errors != 0;
        changed = last_access_work_;
        state_.lsr_errors = 0;
        break;
    case MSR:
        // Reading the MSR resets its delta bits and the modem-status
        // interrupt. A line that tells of its changes was sampled at the
        // step that followed the last one; any other may change at any
        // moment.
        if (!line_tells_news_) changed = sample_modem_inputs();
        value = state_.msr_inputs | state_.msr_deltas;
        last_access_work_ = state_.msr_deltas != 0;
        changed |= last_access_work_;
        state_.msr_deltas = 0;
        break;
    case SCRATCH:
        // The plain 8250 has no scratch register: the bus floats.
        value = kind_ == UartKind::uart_8250 ? 0xFF : state_.scratch;
        break;
    }
    if (changed) derive_interrupt();
    return value;
}

void UartChip::write_register(uint8_t offset, uint8_t value, UartTime now)
{
    if (paced_) step(now);
    bool dlab = state_.lcr & LCR_DLAB;
    // Of the registers, only the interrupt enable is commonly rewritten with
    // what changes nothing.
    last_access_work_ = (offset & 7) != IER || dlab;
    switch (offset & 7) {
    case THR:
        if (dlab) write_divisor(static_cast<uint16_t>((state_.divisor & 0xFF00) | value));
        else if (!write_thr(value, now)) return;
        break;
    case IER:
        if (dlab) {
            write_divisor(static_cast<uint16_t>((state_.divisor & 0x00FF) | (value << 8)));
        } else {
            // Setting the transmit-empty enable while the holding register
            // is empty raises that interrupt afresh, as on every chip of the
            // family: a driver re-arms it by writing 0 and then the enables.
            // While the 16550A holds its transmit-empty interrupt back, the
            // interrupt comes when the hold ends.
            uint8_t old_ier = state_.ier;
            bool armed = !(old_ier & IER_TRANSMIT) && (value & IER_TRANSMIT);
            state_.ier = value & 0x0F;
            bool raised = armed && state_.tx_fifo.empty() && !state_.thre_delayed;
            if (raised) state_.thre_pending = true;
            // An enable that lets nothing new through, or holds nothing
            // back, changes nothing the registers show.
            if (raised || ((old_ier ^ state_.ier) & pending_causes_)) derive_interrupt();
            return;
        }
        break;
    case FCR:
        if (kind_ == UartKind::uart_16550a) {
            // Clearing or switching the FIFO must not take back what was
            // written before it.
            send_held_bytes(now);
            write_fcr(value);
            decide_bursts();
        }
        break;
    case LCR:
        last_access_work_ = state_.lcr != value;
        state_.lcr = value;
        break;
    case MCR:
        last_access_work_ = state_.mcr != (value & 0x1F);
        // Rewriting what the register holds changes nothing a line that
        // tells of its changes could show.
        if (!last_access_work_ && line_tells_news_ && !state_.loopback()) return;
        // What was written goes out before the modem lines change: the
        // bytes before a drop of DTR reach the line.
        if (last_access_work_) send_held_bytes(now);
        // Any other line's rewrite samples its modem lines: unchanged,
        // there is nothing to derive.
        if (!write_mcr(value) && !last_access_work_) return;
        break;
    case SCRATCH:
        state_.scratch = value;
        break;
    default:   // LSR and MSR are read-only
        break;
    }
    update();
}

void UartChip::write_divisor(uint16_t divisor)
{
    state_.divisor = divisor;
    if (line_ && state_.divisor) line_->set_speed(clock_bits_per_second / state_.divisor);
    look_soon_ = true;
}

uint8_t UartChip::read_rbr(UartTime now)
{
    if (state_.rx_fifo.empty()) return 0;
    uint8_t byte = state_.rx_fifo.front();
    state_.rx_fifo.pop_front();
    if (paced_) paced_timing_.byte_read(now.us);
    state_.timeout_pending = false;
    look_soon_ = true;   // room for the line's next bytes
    return byte;
}

bool UartChip::write_thr(uint8_t value, UartTime now)
{
    bool burst = !paced_ && unpaced_timing_.holds_for_burst();
    if (burst) {
        // A byte that joins those held for the next moment changes only the
        // FIFO: the step and the interrupt stay as the first of them left
        // them.
        if (unpaced_timing_.joins_burst(state_)) {
            state_.tx_fifo.push_back(value);
            if (state_.tx_fifo.size() >= 2) state_.tx_held_two = true;
            state_.thre_delayed = false;
            return false;
        }
        // Nothing a program writes is lost to a FIFO it filled before the
        // next moment.
        if (state_.tx_fifo.size() >= state_.fifo_depth()) send_held_bytes(now);
    }
    if (state_.tx_fifo.size() < state_.fifo_depth()) state_.tx_fifo.push_back(value);
    else if (!state_.fifo_on()) state_.tx_fifo.back() = value;   // an 8250 THR is simply overwritten
    if (state_.tx_fifo.size() >= 2) state_.tx_held_two = true;
    // Writing the THR resets the transmit-empty interrupt.
    state_.thre_pending = false;
    state_.thre_delayed = false;
    if (paced_) {
        paced_timing_.start_shifting(state_, now.us);
        return true;
    }
    unpaced_timing_.start_shifting(state_, now.moment);
    if (!burst) {
        unpaced_timing_.transmit(state_, line_.get(), now.moment, bytes_sent_);
        // A send may have changed the line's modem lines (a full buffer
        // drops CTS); most change nothing, and the line says so.
        if (line_ && line_->may_have_news()) look_soon_ = true;
    }
    return true;
}

void UartChip::write_fcr(uint8_t value)
{
    bool was_on = state_.fifo_on();
    // The other bits only take when the enable bit is written as 1.
    state_.fcr = (value & 0x01) ? (value & 0xC9) : 0;
    bool toggled = was_on != state_.fifo_on();
    // The first transmit-empty interrupt after the FIFO is switched comes at once.
    if (toggled) {
        state_.thre_delayed = false;
        state_.tx_held_two = false;
    }
    if (toggled || (state_.fifo_on() && (value & 0x02))) {
        state_.rx_fifo.clear();
        state_.timeout_pending = false;
    }
    if (toggled || (state_.fifo_on() && (value & 0x04))) {
        if (!state_.tx_fifo.empty()) state_.thre_pending = true;
        state_.tx_fifo.clear();
    }
}

bool UartChip::write_mcr(uint8_t value)
{
    uint8_t old_mcr = state_.mcr;
    uint8_t old_pins = (state_.mcr & MCR_LOOP) ? 0 : state_.mcr;
    state_.mcr = value & 0x1F;
    decide_bursts();
    // In loopback the outputs to the line are held inactive.
    uint8_t pins = state_.loopback() ? 0 : state_.mcr;
    bool pins_changed = ((old_pins ^ pins) & (MCR_DTR | MCR_RTS)) != 0;
    if (line_) {
        if ((old_pins ^ pins) & MCR_DTR) line_->set_data_terminal_ready(pins & MCR_DTR);
        if ((old_pins ^ pins) & MCR_RTS) line_->set_request_to_send(pins & MCR_RTS);
        look_soon_ |= pins_changed;
    }
    // The same outputs change nothing a line that tells of its changes
    // could show; loopback ties the inputs to the register itself.
    bool loop_involved = ((old_mcr | state_.mcr) & MCR_LOOP) != 0;
    if (pins_changed || loop_involved || !line_tells_news_) return sample_modem_inputs();
    return false;
}

template <class Pacing>
void UartChip::move_characters(Pacing& pacing, typename Pacing::Time now, bool look)
{
    bool changed = pacing.transmit(state_, line_.get(), now, bytes_sent_);
    // What went out may have changed the line's modem lines; a line that
    // tells of its changes says whether it did.
    if (changed && !look) look = !line_tells_news_ || line_->may_have_news();
    if (line_ && !state_.loopback()) changed |= pacing.receive(state_, *line_, now, look);
    if (pacing.receiver_timed_out(state_, now)) {
        state_.timeout_pending = true;
        changed = true;
    }
    if (state_.thre_delayed && pacing.hold_over(now)) {
        state_.thre_delayed = false;
        if (state_.tx_fifo.empty()) state_.thre_pending = true;
        changed = true;
    }
    if (look) changed |= sample_modem_inputs();
    // When nothing moved the registers are as update() left them.
    if (changed) update();
    else pacing.work_out_due(state_);
}

void UartChip::decide_bursts()
{
    if (!paced_) unpaced_timing_.decide_bursts(state_, line_tells_news_);
}

void UartChip::send_held_bytes(UartTime now)
{
    if (paced_) return;
    // What went out may have changed the line's modem lines.
    if (unpaced_timing_.send_held(state_, line_.get(), now.moment, bytes_sent_)) look_soon_ = true;
}

void UartChip::finish_sending()
{
    if (!line_ || state_.loopback()) return;
    auto start_shifting = [this] {
        if (paced_) paced_timing_.start_shifting(state_, 0);
        else unpaced_timing_.start_shifting(state_, Moment{});
    };
    start_shifting();
    while (state_.shifting && line_->transmit(&state_.tsr_byte, 1) == 1) {
        ++bytes_sent_;
        state_.shifting = false;
        start_shifting();
    }
    update();
    if constexpr (oracle::enabled) check_kept_state();
}

bool UartChip::sample_modem_inputs()
{
    uint8_t inputs = 0;
    if (state_.loopback()) {
        // Loopback ties the inputs to the outputs: RTS-CTS, DTR-DSR, OUT1-RI, OUT2-DCD.
        if (state_.mcr & MCR_RTS) inputs |= MSR_CTS;
        if (state_.mcr & MCR_DTR) inputs |= MSR_DSR;
        if (state_.mcr & MCR_OUT1) inputs |= MSR_RI;
        if (state_.mcr & MCR_OUT2) inputs |= MSR_DCD;
    } else if (line_) {
        if (line_->clear_to_send()) inputs |= MSR_CTS;
        if (line_->data_set_ready()) inputs |= MSR_DSR;
        if (line_->ring_indicator()) inputs |= MSR_RI;
        if (line_->carrier_detect()) inputs |= MSR_DCD;
    }
    uint8_t changed = inputs ^ state_.msr_inputs;
    if (changed & MSR_CTS) state_.msr_deltas |= 0x01;
    if (changed & MSR_DSR) state_.msr_deltas |= 0x02;
    if ((changed & MSR_RI) && !(inputs & MSR_RI)) state_.msr_deltas |= 0x04;   // trailing edge only
    if (changed & MSR_DCD) state_.msr_deltas |= 0x08;
    state_.msr_inputs = inputs;
    return changed != 0;
}

// After a change that may also move the chip's next step (a byte moved, a
// setting changed): the pacing's next event and the interrupt, derived anew.
void UartChip::update()
{
    if (paced_) paced_timing_.work_out_due(state_);
    derive_interrupt();
}

// The interrupt identification and the IRQ line, from the state alone, in
// the priority order of the data sheets: line status, received data (or,
// on the 16550A, the character time-out), transmit holding register empty,
// modem status. The enables, the status reads and the transmit-empty latch
// move nothing in time, so a change of only those needs this and not the
// pacing's next event.
UartChip::Interrupt UartChip::derived_interrupt() const
{
    const UartState& s = state_;
    static constexpr size_t trigger_levels[4] = {1, 4, 8, 14};
    size_t trigger = s.fifo_on() ? trigger_levels[s.fcr >> 6] : 1;
    bool receive_trigger = s.rx_fifo.size() >= trigger;
    uint8_t causes = 0;
    if (s.lsr_errors) causes |= IER_LINE;
    if (receive_trigger || s.timeout_pending) causes |= IER_RECEIVE;
    if (s.thre_pending) causes |= IER_TRANSMIT;
    if (s.msr_deltas) causes |= IER_MODEM;
    uint8_t shown = causes & s.ier;
    uint8_t id = IIR_NONE;
    if (shown & IER_LINE) id = IIR_LINE;
    else if (shown & IER_RECEIVE) id = receive_trigger ? IIR_RECEIVE : IIR_TIMEOUT;
    else if (shown & IER_TRANSMIT) id = IIR_THR_EMPTY;
    else if (shown & IER_MODEM) id = IIR_MODEM;
    // On a PC the OUT2 pin gates the UART's interrupt onto the bus; loopback
    // holds that pin inactive as well.
    bool level = id != IIR_NONE && (s.mcr & MCR_OUT2) && !s.loopback();
    return {causes, static_cast<uint8_t>(id | (s.fifo_on() ? IIR_FIFOS_ON : 0)), level};
}

void UartChip::derive_interrupt()
{
    Interrupt interrupt = derived_interrupt();
    pending_causes_ = interrupt.causes;
    state_.iir = interrupt.iir;
    if (interrupt.level != irq_level_) {
        irq_level_ = interrupt.level;
        if (on_irq_change) on_irq_change(interrupt.level);
    }
}

// What the chip keeps to spare the accesses that change nothing a derive,
// against the derive itself.
void UartChip::check_kept_state() const
{
    Interrupt interrupt = derived_interrupt();
    oracle::expect("a UART", "its IIR", state_.iir, interrupt.iir);
    oracle::expect("a UART", "its IRQ level", irq_level_, interrupt.level);
    oracle::expect("a UART", "its pending causes", pending_causes_, interrupt.causes);
    if (paced_) {
        oracle::expect("a UART", "its next event", paced_timing_.due_us(), paced_timing_.next_event_us(state_));
    } else {
        bool bursts = line_tells_news_ && state_.fifo_on() && !state_.loopback();
        oracle::expect("a UART", "whether it holds bytes for a burst", unpaced_timing_.holds_for_burst(), bursts);
    }
}

}  // namespace pc
