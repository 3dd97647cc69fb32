// Whether a UART answers at the port option's address and raises its IRQ,
// asked of the hardware before the door takes the port: a wrong address or
// IRQ otherwise gives a session in which the caller gets nothing and a
// hang-up is never seen.
#ifndef TOLVARIN_DOOR_SERIAL_UART_PROBE_H
#define TOLVARIN_DOOR_SERIAL_UART_PROBE_H

#include <stdint.h>

// 1 when a UART is at door.uart_base and its interrupt output reaches the
// 8259 input that door.irq_vector and door.irq_mask_bit name; 0 otherwise.
// The UART's registers are as they were afterwards, and no interrupt has
// been delivered. The transmit-empty interrupt it raises needs an idle
// transmitter, as a BBS leaves it when it starts the door; it runs with
// interrupts enabled, on the main line before the door opens.
uint16_t uart_answers();

#endif
