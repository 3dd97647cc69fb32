#include "door/serial/modem_control.h"

#include "door/serial/line_access.h"
#include "door/serial/port_driver.h"
#include "door/session/end_session.h"
#include "door/session/heartbeat.h"
#include "door/time/time_of_day.h"
#include "door/time/timer_tick.h"

namespace {

// The modem status: the UART's MSR, or AL of the driver's status function.
uint8_t modem_status()
{
    if (line_is_uart()) return uart_in(UART_MSR);
    return driver_call(0x03).al();
}

// A lost carrier ends the drain, except during a modem command, which
// talks to the modem, not the caller.
bool caller_gone() { return door.carrier_watch_on_send && door.caller_line_lost; }

}  // namespace

void raise_dtr()
{
    uint16_t ax = 1;
    if (door.use_fossil) {
        ax = driver_call(0x06, 1).ax;
    } else if (door.use_digi) {
        (void)driver_call(0x13);
        ax = driver_call(0x03).ax;
    } else {
        init_uart();
    }
    door.dtr_state = ax & 1;
}

void lower_dtr()
{
    uint16_t ax = 0;
    if (door.use_fossil) {
        ax = driver_call(0x06, 0).ax;
    } else if (door.use_digi) {
        (void)driver_call(0x0B);
        ax = driver_call(0x03).ax;
    } else {
        // DTR, RTS and OUT2 together; OUT2 low also cuts the UART's interrupt
        // off from the 8259.
        uart_out(UART_MCR, static_cast<uint8_t>(uart_in(UART_MCR) & 0xF4));
    }
    door.dtr_state = ax & 1;
}

uint16_t carrier_present()
{
    return (uart_in(UART_MSR) & MSR_DCD) ? 1 : 0;
}

LineStatus line_status()
{
    // The port page asks in local sessions too, and after an opening that
    // found no carrier: there is no UART of ours to write to (its address may
    // be 0), and raising DTR again would undo that hang-up.
    if (!line_in_use()) return NO_CARRIER;
    if (line_is_uart()) {
        uart_out(UART_MCR, mcr_for_receive_flow());
        door.dtr_state = 1;
    }
    uint8_t status = modem_status();
    door.dsr_state = (status & MSR_DSR) ? 1 : 0;
    door.dcd_state = (status & MSR_DCD) ? 1 : 0;
    if (status & MSR_CTS) {
        door.tx_blocked = 0;
        if (door.dcd_state) return CLEAR_TO_SEND;
        return door.carrier_watch_on_send == 1 ? NO_CARRIER : CLEAR_TO_SEND;
    }
    door.tx_blocked = 1;
    return door.dcd_state ? MUST_WAIT : NO_CARRIER;
}

// Only closing waits here, for the exit line or a modem command, and by then
// the session has ended: the time check or the inactivity count may end it
// again at every poll. So the wait ends when the bytes have left, when the
// caller is gone, or when nothing has moved for its bound; never because the
// session has ended. The bound is five passes in a row in which no byte left
// the queue, on every path: a full connection or CTS low, and as much a
// holding register that never empties because the line refuses the bytes
// the FIFO and shift register still hold. A slow line that takes its bytes
// is waited for as long as it takes.
uint16_t drain_transmitter()
{
    if (!line_is_uart()) return 0;
    uint16_t result = 0;
    door.drain_passes = 0;
    uint16_t queued_before = tx_queued();
    // A pass is `drain_steps` waits of 55 ms; the wait looks after each.
    for (uint16_t step = 0; !caller_gone(); ++step) {
        // Everything handed over has left: the queue and the UART's holding
        // register (with its FIFO on, the FIFO) are empty.
        if (tx_queued() == 0 && (uart_in(UART_LSR) & LSR_THR_EMPTY)) break;
        if (step == door.drain_steps) step = 0;
        if (step == 0) {
            if (tx_queued() < queued_before) door.drain_passes = 0;
            queued_before = tx_queued();
            if (door.drain_passes == 5) {
                result = 1;
                break;
            }
            (void)poll_key();
            door.drain_passes++;
        }
        wait_then_beat(55);
    }
    door.tx_blocked = result;
    return result;
}

void send_modem_command(const char* text)
{
    {
        // Nothing queued for the caller goes out after this; the whole ring
        // is emptied so no stale byte follows a later one.
        InterruptsOff off;
        purge_tx_queue();
    }
    door.carrier_watch_on_send = 0;
    door.drain_steps = 5;
    for (const char* p = text; *p; ++p) {
        uint8_t byte = static_cast<uint8_t>(*p);
        if (line_is_uart()) {
            InterruptsOff off;
            uart_out(UART_DATA, byte);
        } else {
            (void)driver_call(0x01, byte);
        }
        // Each byte waits for the holding register: an 8250 has room for one.
        (void)drain_transmitter();
    }
}

void hang_up_off_hook()
{
    if (!(door.line_active & 1)) return;
    lower_dtr();
    delay_seconds(2);
    raise_dtr();
    delay_seconds(1);
    send_modem_command("ATH1\r");
}

uint16_t carrier_watch()
{
    // A session whose port number named no UART (the BBS's local log-on
    // writes COM0) has no line to watch: it runs on the local screen.
    if (!(door.line_active & 1)) return 0;
    if (!carrier_sample_due()) return 0;
    uint8_t status;
    if (door.use_digi) status = driver_call(0x05, 0x00).al();
    else status = modem_status();
    if (status & MSR_DCD) return 0;
    if (count_sample_without_carrier() > 9) {
        door.caller_line_lost = 1;
        end_session(CARRIER_LOST);
        return 1;
    }
    return 0;
}
