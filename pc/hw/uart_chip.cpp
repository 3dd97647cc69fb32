#include "pc/hw/uart_chip.h"

#include <algorithm>
#include <limits>

#include "pc/hw/oracle.h"
#include "pc/hw/uart_registers.h"

namespace pc {

namespace {

constexpr uint32_t clock_bits_per_second = 115200;   // 1.8432 MHz / 16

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

UartChip::UartChip(UartKind kind, std::shared_ptr<LineBackend> line, bool paced, uint32_t speed)
    : kind_(kind), line_(std::move(line)), paced_(paced), line_tells_news_(line_ && line_->look_interval_us() != 0)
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

uint64_t UartChip::char_time_us() const
{
    if (!paced_) return 0;
    // In half bits: start bit, 5-8 data bits, optional parity, 1, 1.5 or 2 stop bits.
    unsigned word = 5 + (state_.lcr & 0x03);
    unsigned half_bits = 2 + 2 * word + ((state_.lcr & 0x08) ? 2 : 0);
    half_bits += (state_.lcr & 0x04) ? (word == 5 ? 3 : 4) : 2;
    uint64_t divisor = state_.divisor ? state_.divisor : 65536;
    return (half_bits * divisor * 1000000 + 2 * clock_bits_per_second - 1) / (2 * clock_bits_per_second);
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

void UartChip::advance(uint64_t now)
{
    step(now);
    if constexpr (oracle::enabled) check_kept_state();
}

uint8_t UartChip::read(uint8_t offset, uint64_t now)
{
    uint8_t value = read_register(offset, now);
    if constexpr (oracle::enabled) check_kept_state();
    return value;
}

void UartChip::write(uint8_t offset, uint8_t value, uint64_t now)
{
    write_register(offset, value, now);
    if constexpr (oracle::enabled) check_kept_state();
}

void UartChip::step(uint64_t now)
{
    bool look = !line_ || line_->may_have_news();
    look_soon_ = false;
    bool due = paced_ ? now >= due_us_
                      : (state_.shifting && now >= state_.tsr_done_us) ||
                            (!state_.timeout_pending && !state_.rx_fifo.empty()) ||
                            (state_.thre_delayed && now >= state_.thre_due_us);
    if (look || due) move_characters(now, look);
    else schedule_step();
}

uint8_t UartChip::read_register(uint8_t offset, uint64_t now)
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
        // Reading the IIR while it reports transmit-empty is what clears
        // that interrupt; the kit's service loop relies on it.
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
        value = line_status();
        last_access_work_ = state_.lsr_errors != 0;
        changed = last_access_work_;
        state_.lsr_errors = 0;
        break;
    case MSR:
        // A line that tells of its changes was sampled at the step that
        // followed the last one; any other may change at any moment.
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

void UartChip::write_register(uint8_t offset, uint8_t value, uint64_t now)
{
    if (paced_) step(now);
    bool dlab = state_.lcr & LCR_DLAB;
    // Only the interrupt enable is rewritten as a matter of routine.
    last_access_work_ = (offset & 7) != IER || dlab;
    switch (offset & 7) {
    case THR:
        if (dlab) {
            state_.divisor = static_cast<uint16_t>((state_.divisor & 0xFF00) | value);
            if (line_ && state_.divisor) line_->set_speed(clock_bits_per_second / state_.divisor);
            look_soon_ = true;
        } else if (!write_thr(value, now)) {
            return;
        }
        break;
    case IER:
        if (dlab) {
            state_.divisor = static_cast<uint16_t>((state_.divisor & 0x00FF) | (value << 8));
            if (line_ && state_.divisor) line_->set_speed(clock_bits_per_second / state_.divisor);
            look_soon_ = true;
        } else {
            // Setting the transmit-empty enable while the holding register
            // is empty raises that interrupt afresh: the kit's "IER 0, then
            // the value" after each interrupt counts on it.
            // While the 16550A holds its transmit-empty interrupt back, the
            // interrupt comes when the hold ends.
            uint8_t old_ier = state_.ier;
            bool armed = !(old_ier & IER_TRANSMIT) && (value & IER_TRANSMIT);
            state_.ier = value & 0x0F;
            bool raised = armed && state_.tx_fifo.empty() && !state_.thre_delayed;
            if (raised) state_.thre_pending = true;
            // The kit writes the enables twice for every byte it queues,
            // mostly while nothing is pending: an enable that lets nothing
            // new through, or holds nothing back, changes nothing the
            // registers show.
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
        // The door's rewrite of what the register holds, before every byte
        // it sends, changes nothing a line that tells of its changes could
        // show.
        if (!last_access_work_ && line_tells_news_ && !(state_.mcr & MCR_LOOP)) return;
        // What was written goes out before the modem lines change: a
        // program drops DTR after its last bytes.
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

uint8_t UartChip::read_rbr(uint64_t now)
{
    if (state_.rx_fifo.empty()) return 0;
    uint8_t byte = state_.rx_fifo.front();
    state_.rx_fifo.pop_front();
    state_.rx_quiet_since_us = now;
    state_.timeout_pending = false;
    look_soon_ = true;   // room for the line's next bytes
    return byte;
}

bool UartChip::write_thr(uint8_t value, uint64_t now)
{
    bool burst = holds_for_burst();
    // A byte that joins those held for the next moment changes only the
    // FIFO: the step and the interrupt stay as the first of them left them
    // (the hold that the first began ends no sooner than their burst).
    bool joins = burst && state_.shifting && !state_.thre_pending &&
                 (!state_.thre_delayed || state_.thre_due_us >= state_.tsr_done_us) &&
                 state_.tx_fifo.size() < fifo_depth();
    if (joins) {
        state_.tx_fifo.push_back(value);
        if (state_.tx_fifo.size() >= 2) state_.tx_held_two = true;
        state_.thre_delayed = false;
        return false;
    }
    // Nothing a program writes is lost to a FIFO it filled before the next
    // moment.
    if (burst && state_.tx_fifo.size() >= fifo_depth()) send_held_bytes(now);
    if (state_.tx_fifo.size() < fifo_depth()) state_.tx_fifo.push_back(value);
    else if (!fifo_on()) state_.tx_fifo.back() = value;   // an 8250 THR is simply overwritten
    if (state_.tx_fifo.size() >= 2) state_.tx_held_two = true;
    state_.thre_pending = false;
    state_.thre_delayed = false;
    start_shifting(now);
    if (!paced_ && !burst) {
        transmit_to_line(now);
        // A send may have changed the line's modem lines (a full buffer
        // drops CTS); most change nothing, and the line says so.
        if (line_ && line_->may_have_news()) look_soon_ = true;
    }
    return true;
}

void UartChip::write_fcr(uint8_t value)
{
    bool was_on = fifo_on();
    // The other bits only take when the enable bit is written as 1.
    state_.fcr = (value & 0x01) ? (value & 0xC9) : 0;
    bool toggled = was_on != fifo_on();
    // The first transmit-empty interrupt after the FIFO is switched comes at once.
    if (toggled) {
        state_.thre_delayed = false;
        state_.tx_held_two = false;
    }
    if (toggled || (fifo_on() && (value & 0x02))) {
        state_.rx_fifo.clear();
        state_.timeout_pending = false;
    }
    if (toggled || (fifo_on() && (value & 0x04))) {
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
    uint8_t pins = (state_.mcr & MCR_LOOP) ? 0 : state_.mcr;
    bool pins_changed = ((old_pins ^ pins) & (MCR_DTR | MCR_RTS)) != 0;
    if (line_) {
        if ((old_pins ^ pins) & MCR_DTR) line_->set_data_terminal_ready(pins & MCR_DTR);
        if ((old_pins ^ pins) & MCR_RTS) line_->set_request_to_send(pins & MCR_RTS);
        look_soon_ |= pins_changed;
    }
    // The door rewrites the register before every byte it sends. The same
    // value changes nothing a line that tells of its changes could show;
    // loopback ties the inputs to the register itself.
    bool loop_involved = ((old_mcr | state_.mcr) & MCR_LOOP) != 0;
    if (pins_changed || loop_involved || !line_tells_news_) return sample_modem_inputs();
    return false;
}

void UartChip::move_characters(uint64_t now, bool look)
{
    bool changed = transmit_to_line(now);
    // What went out may have changed the line's modem lines; a line that
    // tells of its changes says whether it did.
    if (changed && !look) look = !line_tells_news_ || line_->may_have_news();
    changed |= receive_from_line(now, look);
    if (fifo_on() && !state_.rx_fifo.empty() && !state_.timeout_pending &&
        now >= state_.rx_quiet_since_us + 4 * char_time_us()) {
        state_.timeout_pending = true;
        changed = true;
    }
    if (state_.thre_delayed && now >= state_.thre_due_us) {
        state_.thre_delayed = false;
        if (state_.tx_fifo.empty()) state_.thre_pending = true;
        changed = true;
    }
    if (look) changed |= sample_modem_inputs();
    // When nothing moved the registers are as update() left them.
    if (changed) {
        update();
    } else {
        due_us_ = next_event_us();
        schedule_step();
    }
}

bool UartChip::receive_from_line(uint64_t now, bool look)
{
    bool loop = state_.mcr & MCR_LOOP;
    if (!line_ || loop) return false;
    auto arrive = [this](uint8_t byte, uint64_t at_us) {
        if (state_.rx_fifo.size() < fifo_depth()) {
            state_.rx_fifo.push_back(byte);
        } else {
            state_.lsr_errors |= LSR_OVERRUN;
            if (!fifo_on()) state_.rx_fifo.back() = byte;   // the 8250 RBR is overwritten
        }
        state_.rx_quiet_since_us = at_us;
        state_.timeout_pending = false;
    };
    if (!paced_) {
        // Unpaced: take what fits, so nothing is ever overrun.
        uint8_t bytes[16];
        size_t room = fifo_depth() - std::min(fifo_depth(), state_.rx_fifo.size());
        if (room == 0 || !look) return false;
        size_t n = line_->receive(bytes, room);
        for (size_t i = 0; i < n; ++i) arrive(bytes[i], now);
        return n != 0;
    }
    // Paced: one character per character time, whether or not it is read;
    // a line that holds its bytes keeps them while the receiver is full.
    bool arrived = false;
    bool holds = line_->holds_bytes_until_taken();
    while (state_.next_rx_us <= now) {
        uint8_t byte;
        if (holds && state_.rx_fifo.size() >= fifo_depth()) {
            state_.next_rx_us = now;
            state_.rx_line_busy = false;   // reading the receiver brings the next look
            return arrived;
        }
        if (!look || line_->receive(&byte, 1) == 0) {
            state_.next_rx_us = now;
            state_.rx_line_busy = false;
            return arrived;
        }
        arrive(byte, state_.next_rx_us);
        state_.next_rx_us += char_time_us();
        state_.rx_line_busy = true;
        arrived = true;
    }
    return arrived;
}

void UartChip::start_shifting(uint64_t now)
{
    if (state_.shifting || state_.tx_fifo.empty()) return;
    state_.tsr_byte = state_.tx_fifo.front();
    state_.tx_fifo.pop_front();
    state_.shifting = true;
    state_.tsr_done_us = now + (holds_for_burst() ? 1 : char_time_us());
    if (state_.tx_fifo.empty()) holding_register_emptied(now);
}

// The 16550A's FIFO ran empty. Unless it held two bytes at once since its
// last transmit-empty interrupt, it holds the next one back for a character
// time less the stop bit, so a program that feeds it a byte at a time gets
// one interrupt for a FIFO's worth rather than one per byte. An unpaced
// chip's characters take no time: it holds the interrupt until the clock's
// next moment, and the bytes a program queues meanwhile go out together.
void UartChip::holding_register_emptied(uint64_t now)
{
    if (fifo_on() && !state_.tx_held_two) {
        uint64_t char_time = char_time_us();
        uint64_t stop_bit = char_time / (7 + (state_.lcr & 0x03));   // start, 5-8 data, stop
        state_.thre_delayed = true;
        state_.thre_due_us = now + (paced_ ? char_time - stop_bit : 1);
    } else {
        state_.thre_pending = true;
    }
    state_.tx_held_two = false;
}

bool UartChip::transmit_to_line(uint64_t now)
{
    bool moved = false;
    uint64_t step = char_time_us();
    while (state_.shifting && state_.tsr_done_us <= now) {
        if (state_.mcr & MCR_LOOP) {
            if (state_.rx_fifo.size() < fifo_depth()) state_.rx_fifo.push_back(state_.tsr_byte);
            else state_.lsr_errors |= LSR_OVERRUN;
            state_.rx_quiet_since_us = now;
            state_.timeout_pending = false;
            moved = true;
            state_.shifting = false;
            start_shifting(paced_ ? state_.tsr_done_us : now);
            continue;
        }
        // The shifter's character and the FIFO's that followed it by now go
        // to the line in one burst.
        uint8_t burst[ByteFifo::capacity + 1];
        burst[0] = state_.tsr_byte;
        // Unpaced, the whole FIFO followed it at once.
        size_t following = state_.tx_fifo.size();
        if (step) following = std::min<uint64_t>(following, (now - state_.tsr_done_us) / step);
        state_.tx_fifo.copy_front(burst + 1, following);
        size_t count = following + 1;
        size_t taken = line_ ? line_->transmit(burst, count) : count;
        state_.line_refused = taken == 0;
        if (taken == 0) {
            state_.tsr_done_us = now + std::max(line_->write_wait_descriptor() >= 0 ? held_retry_us : retry_us, step);
            if (!paced_) state_.tsr_done_us = now;   // offered again at the next look
            return moved;
        }
        moved = true;
        bytes_sent_ += taken;
        state_.tx_fifo.drop_front(taken - 1);
        if (taken > 1 && state_.tx_fifo.empty()) holding_register_emptied(now);
        state_.shifting = false;
        start_shifting(paced_ ? state_.tsr_done_us + (taken - 1) * step : now);
    }
    return moved;
}

// An unpaced 16550A with its FIFO on holds what a program writes until the
// clock's next moment, and the line takes it all in one call then: that is
// where its transmit-empty interrupt would come anyway, and a line that
// tells of its changes shows nothing of them before a step. A line that may
// change at any moment gets each byte at once, as it is written. Asked at
// every byte written, so worked out whenever the FIFO control or the modem
// control changes.
void UartChip::decide_bursts() { bursts_ = bursts_by_settings(); }

bool UartChip::bursts_by_settings() const
{
    return !paced_ && line_tells_news_ && fifo_on() && !(state_.mcr & MCR_LOOP);
}

void UartChip::send_held_bytes(uint64_t now)
{
    if (paced_ || !state_.shifting) return;
    state_.tsr_done_us = std::min(state_.tsr_done_us, now);
    // What went out may have changed the line's modem lines.
    if (transmit_to_line(now)) look_soon_ = true;
}

void UartChip::finish_sending()
{
    if (!line_ || (state_.mcr & MCR_LOOP)) return;
    start_shifting(0);
    while (state_.shifting && line_->transmit(&state_.tsr_byte, 1) == 1) {
        ++bytes_sent_;
        state_.shifting = false;
        start_shifting(0);
    }
    update();
    if constexpr (oracle::enabled) check_kept_state();
}

bool UartChip::sample_modem_inputs()
{
    uint8_t inputs = 0;
    if (state_.mcr & MCR_LOOP) {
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

uint64_t UartChip::next_event_us() const
{
    uint64_t next = std::numeric_limits<uint64_t>::max();
    if (state_.thre_delayed) next = state_.thre_due_us;
    // An unpaced chip's hold ends at the clock's next moment, which an idle
    // wait brings at once; else the line brings all news.
    if (!paced_) return state_.thre_delayed || (state_.shifting && !state_.line_refused) ? 0 : next;
    if (state_.shifting) {
        // The registers show nothing new until the FIFO runs empty; the
        // characters before that reach the line in a burst then. In loopback
        // each one arrives in the receiver, and a refused one is offered
        // again at its time.
        uint64_t shown = state_.tsr_done_us;
        bool burst = !(state_.mcr & MCR_LOOP) && !state_.line_refused && !state_.tx_fifo.empty();
        if (burst) shown += (state_.tx_fifo.size() - 1) * char_time_us();
        next = std::min(next, shown);
    }
    if (state_.rx_line_busy) next = std::min(next, state_.next_rx_us);
    if (fifo_on() && !state_.rx_fifo.empty() && !state_.timeout_pending)
        next = std::min(next, state_.rx_quiet_since_us + 4 * char_time_us());
    return next;
}

// After a change that may also move the chip's next step (a byte moved, a
// setting changed): the step and the interrupt, derived anew.
void UartChip::update()
{
    if (paced_) due_us_ = next_event_us();
    schedule_step();
    derive_interrupt();
}

// The interrupt identification and the IRQ line, derived from the state in
// one place after every change of what they show. The enables, the status
// reads and the transmit-empty latch move nothing in time, so a change of
// only those needs this and not the step.
UartChip::Interrupt UartChip::derived_interrupt() const
{
    const State& s = state_;
    static constexpr size_t trigger_levels[4] = {1, 4, 8, 14};
    size_t trigger = fifo_on() ? trigger_levels[s.fcr >> 6] : 1;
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
    bool level = id != IIR_NONE && (s.mcr & MCR_OUT2) && !(s.mcr & MCR_LOOP);
    return {causes, static_cast<uint8_t>(id | (fifo_on() ? IIR_FIFOS_ON : 0)), level};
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

void UartChip::schedule_step() { step_ = step_for(due_us_); }

uint64_t UartChip::step_for(uint64_t due_us) const
{
    if (look_soon_) return 0;
    if (paced_) return due_us;
    // A byte held for a burst waits for the next moment; one the line
    // refused, or bytes for the receiver, want a look at once.
    uint64_t step = std::numeric_limits<uint64_t>::max();
    if (state_.shifting) step = state_.tsr_done_us;
    if (!state_.timeout_pending && !state_.rx_fifo.empty()) step = 0;
    if (state_.thre_delayed) step = std::min(step, state_.thre_due_us);
    return step;
}

// What the chip keeps to spare the accesses that change nothing a derive,
// against the derive itself.
void UartChip::check_kept_state() const
{
    Interrupt interrupt = derived_interrupt();
    oracle::expect("a UART", "its IIR", state_.iir, interrupt.iir);
    oracle::expect("a UART", "its IRQ level", irq_level_, interrupt.level);
    oracle::expect("a UART", "its pending causes", pending_causes_, interrupt.causes);
    uint64_t due = paced_ ? next_event_us() : 0;
    if (paced_) oracle::expect("a UART", "its next event", due_us_, due);
    oracle::expect("a UART", "its next step", step_, step_for(due));
    oracle::expect("a UART", "whether it holds bytes for a burst", bursts_, bursts_by_settings());
}

}  // namespace pc
