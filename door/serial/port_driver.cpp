// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/serial/port_driver.h"

void open_line(int16_t com_port)
{
    (void)com_port;
}

void close_line()
{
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

void ctrl_break_handler(Registers& registers)
{
    (void)registers;
}
