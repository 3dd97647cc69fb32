// The serial ports' UARTs, COM1-COM4 at their usual ports and IRQs (or where
// the configuration moves them), each on the line back-end the configuration
// plugs in, their interrupt outputs wired to the 8259s.
#ifndef TOLVARIN_PC_HW_UART_H
#define TOLVARIN_PC_HW_UART_H

#include "pc/config.h"

namespace pc {

void install_uarts(const Config& config);
// At program end: every UART sends what it has taken to its line.
void uarts_finish_sending();
// Interrupts delivered from the UARTs and bytes they handed to their lines.
uint64_t uart_interrupts();
uint64_t uart_bytes_sent();

}  // namespace pc

#endif
