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
// Closing's wait for what is queued to leave the UART (the caller's line
// must still be there); 1 when nothing moved for too long.
uint16_t drain_queued_output();
// Closing throws away output the caller will not take, a pause included.
void discard_queued_output();
// Closing, for a silent caller: output held back by an XOFF pause or by CTS
// low gets 5 s to move again; then what is queued is thrown away and the
// pause let go. True when the hold outlasted the grace.
bool drop_held_output_after_grace();
void purge_tx_queue();
void uart_interrupt_handler(Registers& registers);
// What opening saved for closing back to its start values (kit_reset).
void port_driver_reset();

#endif
