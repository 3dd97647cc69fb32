// The line to the caller: UART with its own interrupt handler and queues, or
// a FOSSIL or DigiBoard driver; one set of operations whatever the mode.
#ifndef TOLVARIN_DOOR_SERIAL_PORT_DRIVER_H
#define TOLVARIN_DOOR_SERIAL_PORT_DRIVER_H

#include <stdint.h>
#include "pc/pc.h"

void open_line(int16_t com_port);
void close_line();
void init_uart();
void detect_fifo();
void send_byte(uint8_t byte);
void send_string(const char* text);
uint16_t bytes_waiting();
uint16_t receive_byte();
uint16_t tx_queued();
void purge_tx_queue();
void uart_interrupt_handler(Registers& registers);

#endif
