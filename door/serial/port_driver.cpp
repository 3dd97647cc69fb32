// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/serial/port_driver.h"

#include "door/serial/line_hooks.h"
#include "door/session/door_session.h"

// The local path only: no port is touched, but the session's vectors are
// taken over all the same, since the timer and the screen guards work in
// local sessions too.
void open_line(int16_t com_port)
{
    (void)com_port;
    door.rx_flow_stopped = 0;
    door.xoff_paused = 0;
    door.tqueue_overflows = 0;
    door.display_abort = 0;
    door.carrier_watch_on_send = 1;
    hook_session_vectors();
}

void close_line()
{
    door.line_active = 0;
    unhook_session_vectors();
}

void init_uart()
{
}

void detect_fifo()
{
}

void send_byte(uint8_t byte)
{
    (void)byte;
}

void send_string(const char* text)
{
    (void)text;
}

uint16_t bytes_waiting()
{
    return 0;
}

uint16_t receive_byte()
{
    return 0;
}

uint16_t tx_queued()
{
    return 0;
}

void purge_tx_queue()
{
}

void uart_interrupt_handler(Registers& registers)
{
    (void)registers;
}
