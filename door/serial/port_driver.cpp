#include "door/serial/port_driver.h"

#include "door/input/key_input.h"
#include "door/serial/com_ports.h"
#include "door/serial/line_access.h"
#include "door/session/heartbeat.h"
#include "door/session/vector_hooks.h"
#include "door/serial/modem_control.h"
#include "door/session/door_session.h"
#include "door/session/end_session.h"
#include "door/time/timer_tick.h"

namespace {

enum : uint8_t {
    IER_IDLE = 0x0D,           // receive data, line status, modem status
    IER_TRANSMITTING = 0x0B,   // receive data, transmit empty, modem status
    IER_TRANSMIT_BIT = 0x02,
    CTRL_K = 0x0B,
    CTRL_S = 0x13,
};

enum : uint16_t {
    RX_MASK = 127,
    RX_CAPACITY = 128,
    RX_STOP_LEVEL = 96,
    RX_RESUME_LEVEL = 64,
    TX_MASK = 2047,
    TX_LAST_SLOT = 2047,
    TX_CAPACITY = 2047,
};

// What opening found and closing gives back.
InterruptVector saved_irq_vector;
uint8_t saved_lcr = 0;
uint8_t saved_mcr = 0;
uint8_t saved_master_mask = 0;
uint8_t saved_slave_mask = 0;

bool irq_on_slave() { return door.irq_vector > 0x0F; }

void set_ier(uint8_t value)
{
    door.ier_shadow = value;
    uart_out(UART_IER, value);
}

// Writing 0 first makes the enable bit rise, which raises the transmit-empty
// interrupt afresh even when the register was already empty.
void arm_transmitter()
{
    door.ier_shadow = IER_TRANSMITTING;
    uart_out(UART_IER, 0);
    uart_out(UART_IER, IER_TRANSMITTING);
}

// RTS high while the receive queue has room, low while it is full.
void update_rts() { uart_out(UART_MCR, mcr_for_receive_flow()); }

// The ring's room, the store, the head and the count in one step the
// interrupt handler cannot split: its Ctrl-K purge resets all three, and a
// purge between the head's advance and the count's would leave the count one
// ahead, so every later burst would start with a stale byte.
bool store_tx(uint8_t byte)
{
    InterruptsOff off;
    if (door.tx_count >= TX_CAPACITY || (door.tx_head == TX_LAST_SLOT && door.tx_count != 0)) return false;
    door.tx_buffer[door.tx_head] = byte;
    door.tx_head = (door.tx_head + 1) & TX_MASK;
    door.tx_count++;
    return true;
}

// 1 when the byte went into the transmit queue.
uint16_t enqueue_tx(uint8_t byte)
{
    if (!store_tx(byte)) {
        door.tqueue_overflows++;
        if (!door.xoff_paused && !door.tx_blocked) arm_transmitter();
        return 0;
    }
    if (door.dtr_state == 0 && (uart_in(UART_IER) & IER_TRANSMIT_BIT)) return 1;
    arm_transmitter();
    return 1;
}

void feed_transmitter()
{
    if (door.xoff_paused || door.tx_count == 0) {
        set_ier(IER_IDLE);
        door.tx_active = 0;
        return;
    }
    uint16_t written = 0;
    while (written < door.tx_burst) {
        if (line_status() != CLEAR_TO_SEND) break;
        uart_out(UART_DATA, door.tx_buffer[door.tx_tail]);
        door.tx_tail = (door.tx_tail + 1) & TX_MASK;
        door.tx_count--;
        written++;
        if (door.tx_count == 0) break;
    }
    door.tx_active = 1;
    if (written != door.tx_burst) {
        set_ier(IER_IDLE);
        door.tx_active = 0;
    }
}

void receive_one(uint8_t lsr)
{
    if (!(lsr & LSR_DATA_READY)) return;
    uint8_t byte = uart_in(UART_DATA);
    // Every byte from the caller restarts the inactivity count. The handler
    // already runs with interrupts off, so it clears the counts directly.
    door.idle_seconds = 0;
    door.idle_minutes = 0;
    if (byte == CTRL_K) {
        door.display_abort = 1;
        if (door.ctrl_k_watch) {
            set_ier(IER_IDLE);
            purge_tx_queue();
        }
        update_rts();
        return;
    }
    door.display_abort = 0;
    if (byte == CTRL_S) {
        door.xoff_paused = 1;
        update_rts();
        return;
    }
    if (door.xoff_paused) {
        door.xoff_paused = 0;
        door.resume_pending = 1;
        update_rts();
        return;
    }
    if (door.resume_pending) {
        door.resume_pending = 0;
        door.xoff_paused = 0;
        update_rts();
        return;
    }
    // RTS drops at the stop level, but the caller's modem and the UART's
    // FIFO still hold bytes sent before it did: the ring's last slots take
    // them, and only a caller who ignores RTS loses bytes, once it is full.
    if (door.rx_count >= RX_CAPACITY) {
        update_rts();
        return;
    }
    door.rx_buffer[door.rx_head] = byte;
    door.rx_head = (door.rx_head + 1) & RX_MASK;
    door.rx_count++;
    door.rx_flow_stopped = door.rx_count >= RX_STOP_LEVEL;
    update_rts();
}

void open_uart(int16_t com_port)
{
    if (!door.port_from_option) {
        if (com_port < 1 || com_port > 4) {
            door.line_active = 0;
            return;
        }
        const ComPort& port = com_table[com_port - 1];
        door.uart_base = port.base;
        (void)use_irq(port.irq);
    }
    raise_dtr();
    if (!carrier_present()) {
        end_session_keeping_reason();
        door.caller_line_lost = 1;
        door.line_active = 0;
        lower_dtr();
        return;
    }
    door.line_active = 1;
    saved_irq_vector = get_vector(door.irq_vector);
    set_vector(door.irq_vector, uart_interrupt_handler, InterruptKind::HARDWARE);
    saved_lcr = uart_in(UART_LCR);
    saved_mcr = uart_in(UART_MCR);
    saved_master_mask = in_byte(PIC_MASTER_MASK);
    if (irq_on_slave()) saved_slave_mask = in_byte(PIC_SLAVE_MASK);
    init_uart();
    if (irq_on_slave()) {
        out_byte(PIC_SLAVE_MASK, static_cast<uint8_t>(in_byte(PIC_SLAVE_MASK) & ~door.irq_mask_bit));
        out_byte(PIC_MASTER_MASK, static_cast<uint8_t>(saved_master_mask & ~PIC_CASCADE_BIT));
        out_byte(PIC_SLAVE_COMMAND, PIC_EOI);
    } else {
        out_byte(PIC_MASTER_MASK, static_cast<uint8_t>(in_byte(PIC_MASTER_MASK) & ~door.irq_mask_bit));
    }
    out_byte(PIC_MASTER_COMMAND, PIC_EOI);
}

// Leaves interrupts disabled: closing restores the timer vector under the
// same cover.
void close_uart()
{
    resume_timer();
    (void)drain_queued_output();
    disable_interrupts();
    uart_out(UART_IER, 0);
    (void)uart_in(UART_DATA);
    uart_out(UART_LCR, saved_lcr);
    uart_out(UART_MCR, door.caller_line_lost ? static_cast<uint8_t>(saved_mcr & 0x09) : saved_mcr);
    if (door.tx_burst != 1) {
        uart_out(UART_FCR, 1);
        uart_out(UART_FCR, 0);
    }
    uint8_t mask = door.irq_mask_bit;
    if (irq_on_slave()) {
        out_byte(PIC_MASTER_MASK, static_cast<uint8_t>((in_byte(PIC_MASTER_MASK) & ~PIC_CASCADE_BIT) |
                                                       (saved_master_mask & PIC_CASCADE_BIT)));
        out_byte(PIC_SLAVE_MASK, static_cast<uint8_t>((in_byte(PIC_SLAVE_MASK) & ~mask) | (saved_slave_mask & mask)));
    } else {
        out_byte(PIC_MASTER_MASK, static_cast<uint8_t>((in_byte(PIC_MASTER_MASK) & ~mask) | (saved_master_mask & mask)));
    }
    set_vector(door.irq_vector, saved_irq_vector);
}

// Whether the caller stopped a display that watches for Ctrl-K.
bool display_stopped() { return door.ctrl_k_watch && door.display_abort; }

// The UART's send_string: one byte at a time, waiting while the queue is full.
void send_string_uart(const char* text)
{
    const uint8_t* next = reinterpret_cast<const uint8_t*>(text);
    for (;;) {
        if (display_stopped() || *next == 0) return;
        if (enqueue_tx(*next)) {
            ++next;
            continue;
        }
        // The queue is full. CTS may stay low for good, so the heartbeat
        // runs here and in the waits below, as in every other wait: the
        // sysop's keys and the time check still act, and end the wait. The
        // caller's type-ahead is left queued for the prompt that follows.
        poll_sysop_side();
        if (door.session_ended) return;
        // Wait out an XOFF pause first...
        uint16_t passes = door.tx_count ? door.tx_count : 200;
        uint16_t pass = 0;
        for (; pass < passes; ++pass) {
            if (door.session_ended) return;
            if (display_stopped() || !door.xoff_paused) break;
            wait_then_beat(200);
            if (!(uart_in(UART_IER) & IER_TRANSMIT_BIT)) arm_transmitter();
        }
        if (pass == passes && line_status() == NO_CARRIER) {
            door.tx_blocked = 1;
            end_session_keeping_reason();
            door.caller_line_lost = 1;
            return;
        }
        door.tqueue_overflows = 0;
        door.tx_blocked = 0;
        if (display_stopped()) return;
        // ...then until the transmitter has sent everything queued.
        while (door.tx_active && !door.display_abort) {
            if (door.keyboard_timed_out) return;
            if (line_status() == NO_CARRIER) {
                end_session_keeping_reason();
                door.caller_line_lost = 1;
                return;
            }
            if (!(uart_in(UART_IER) & IER_TRANSMIT_BIT)) arm_transmitter();
            poll_sysop_side();
            if (door.session_ended) return;
        }
        door.tqueue_overflows = 0;
    }
}

// Output is held back now: the caller's XOFF pause, or CTS low.
bool output_held() { return door.xoff_paused || line_status() == MUST_WAIT; }

}  // namespace

void open_line(int16_t com_port)
{
    if (!(door.local_mode & 1) && !door.use_fossil && !door.use_digi) open_uart(com_port);
    door.rx_flow_stopped = 0;
    door.xoff_paused = 0;
    door.tqueue_overflows = 0;
    door.display_abort = 0;
    door.carrier_watch_on_send = 1;
    hook_session_vectors();
}

void close_line()
{
    if (line_in_use()) {
        if (door.use_fossil) {
            (void)driver_call(0x08);
            (void)driver_call_ax(static_cast<uint16_t>(door.fossil_init_function + 0x100));
        } else if (door.use_digi) {
            while (!door.session_ended && driver_call(0x12).ax < door.digi_idle_level) {
            }
        } else {
            close_uart();
        }
    }
    door.line_active = 0;
    unhook_session_vectors();
}

void init_uart()
{
    uart_out(UART_IER, 0);
    (void)uart_in(UART_DATA);
    (void)uart_in(UART_MSR);
    (void)uart_in(UART_LSR);
    detect_fifo();
    set_ier(IER_IDLE);
    uart_out(UART_MCR, mcr_for_receive_flow());
}

void detect_fifo()
{
    // FIFO on with a receive trigger of 14; an 8250 or 16450 ignores it and
    // keeps IIR bit 7 clear.
    uart_out(UART_FCR, 0xC1);
    door.tx_burst = (uart_in(UART_IIR) & 0x80) ? 15 : 1;
}

void send_byte(uint8_t byte)
{
    if (!line_in_use()) return;
    if (door.use_fossil) {
        (void)driver_call(0x01, byte);
    } else if (door.use_digi) {
        if (driver_call(0x03).ah() & 0x20) (void)driver_call(0x01, byte);
    } else if (TX_CAPACITY - door.tx_count != 0) {
        (void)enqueue_tx(byte);
    }
}

void send_string(const char* text)
{
    if (line_in_use()) {
        if (door.use_fossil || door.use_digi) {
            // A driver that could not take the byte in its time (AH bit 7: a
            // caller who stopped reading) is handed the same byte again, so
            // none is lost; between the tries the heartbeat runs, so the
            // sysop's keys and the time check act and an ended session stops
            // the wait.
            for (const char* p = text; *p; ++p) {
                while (driver_call(0x01, static_cast<uint8_t>(*p)).ah() & 0x80) {
                    poll_sysop_side();
                    if (door.session_ended) goto done;
                }
            }
        } else {
            send_string_uart(text);
        }
    }
done:
    if (!door.ctrl_k_watch) door.display_abort = 0;
}

uint16_t bytes_waiting()
{
    if (!line_in_use()) return 0;
    if (door.use_fossil) return static_cast<uint16_t>(driver_call(0x0C).ax + 1);
    if (door.use_digi) return driver_call(0x0A).ax;
    return door.rx_count;
}

uint16_t receive_byte()
{
    if (!line_in_use()) return 0;
    if (!line_is_uart()) {
        Registers registers = driver_call(0x02);
        reset_inactivity();
        return registers.ax;
    }
    uint8_t byte;
    {
        InterruptsOff off;
        if (door.rx_count == 0) return 0;
        byte = door.rx_buffer[door.rx_tail];
    }
    door.rx_tail = (door.rx_tail + 1) & RX_MASK;
    InterruptsOff off;
    door.rx_count--;
    if (door.rx_flow_stopped && door.rx_count <= RX_RESUME_LEVEL) {
        door.rx_flow_stopped = 0;
        update_rts();
    }
    return byte;
}

uint16_t tx_queued()
{
    return door.tx_count;
}

uint16_t drain_queued_output()
{
    if (!line_in_use() || !line_is_uart()) return 0;
    door.drain_steps = door.tx_count ? door.tx_count : 1;
    door.carrier_watch_on_send = 1;
    uint16_t stuck = drain_transmitter();
    // Closing's own lines come next, with the session ended: a ring whose
    // head reached its last slot waits to be empty, and that wait ends with
    // the session, cutting the exit line short. Emptied, it starts again at
    // its first slot, where they fit whole. (The interrupt handler leaves
    // the indices alone while the count is 0, and only we queue bytes.)
    if (door.tx_count == 0) door.tx_head = door.tx_tail = 0;
    return stuck;
}

void discard_queued_output()
{
    InterruptsOff off;
    purge_tx_queue();
    door.xoff_paused = 0;
}

bool drop_held_output_after_grace()
{
    if (!line_in_use() || !line_is_uart()) return false;
    // 5 s in 55-ms steps. With nothing queued a pause or CTS low holds the
    // exit line instead, so the grace is the same whether or not a display
    // left bytes behind.
    enum { GRACE_STEPS = 91 };
    for (uint16_t step = 0; output_held(); ++step) {
        if (step == GRACE_STEPS) {
            discard_queued_output();
            return true;
        }
        wait_then_beat(55);
    }
    return false;
}

void purge_tx_queue()
{
    door.tx_count = 0;
    door.tx_head = 0;
    door.tx_tail = 0;
    door.tx_active = 0;
}

void uart_interrupt_handler(Registers& registers)
{
    (void)registers;
    enum Step { DISPATCH, STEP_T, STEP_R, STEP_E, DONE };
    uint8_t iir = uart_in(UART_IIR);
    Step step = (iir & 0x01) ? DONE : DISPATCH;
    uint8_t lsr = step == DONE ? 0 : uart_in(UART_LSR);
    while (step != DONE) {
        switch (step) {
        case DISPATCH:
            switch (iir & 0x06) {
            case 0x04:   // received data, or the FIFO's character time-out
                step = STEP_R;
                break;
            case 0x02:   // transmit holding register empty
                step = STEP_T;
                break;
            case 0x06:   // line status: reading it clears the error
                if (uart_in(UART_LSR) & 0x1E) (void)uart_in(UART_MSR);
                step = STEP_E;
                break;
            default:     // modem status
                if (uart_in(UART_MSR) & MSR_CTS) {
                    arm_transmitter();
                    if (door.xoff_paused) {
                        door.xoff_paused = 0;
                        door.resume_pending = 1;
                    }
                    step = STEP_T;
                } else {
                    set_ier(IER_IDLE);
                    step = STEP_R;
                }
                break;
            }
            break;
        case STEP_T:
            if ((lsr & LSR_THR_EMPTY) && door.ier_shadow == IER_TRANSMITTING) {
                if (!(uart_in(UART_MSR) & MSR_CTS)) {
                    set_ier(IER_IDLE);
                } else {
                    uint16_t before = door.tx_count;
                    feed_transmitter();
                    if (door.xoff_paused) set_ier(IER_IDLE);
                    // The holding register is full again: a second pass
                    // through this step must not feed it on the old snapshot.
                    if (door.tx_count != before) lsr &= static_cast<uint8_t>(~LSR_THR_EMPTY);
                }
            }
            step = STEP_R;
            break;
        case STEP_R:
            receive_one(lsr);
            // That byte is taken: a second pass must not read the register
            // again on the old snapshot.
            lsr &= static_cast<uint8_t>(~LSR_DATA_READY);
            if (door.resume_pending) {
                door.resume_pending = 0;
                arm_transmitter();
                step = STEP_T;
            } else {
                step = STEP_E;
            }
            break;
        case STEP_E:
            lsr = uart_in(UART_LSR);
            iir = uart_in(UART_IIR);
            step = (iir & 0x01) ? DONE : DISPATCH;
            break;
        case DONE:
            break;
        }
    }
    disable_interrupts();
    if (irq_on_slave()) {
        out_byte(PIC_MASTER_COMMAND, PIC_CASCADE_EOI);
        out_byte(PIC_SLAVE_COMMAND, door.eoi_command);
    } else {
        out_byte(PIC_MASTER_COMMAND, door.eoi_command);
    }
    // Anything still pending must make the IRQ line rise again, or the
    // edge-triggered 8259 would never see it.
    uart_out(UART_IER, 0);
    uart_out(UART_IER, door.ier_shadow);
}

void port_driver_reset()
{
    saved_irq_vector = InterruptVector{};
    saved_lcr = 0;
    saved_mcr = 0;
    saved_master_mask = 0;
    saved_slave_mask = 0;
}
