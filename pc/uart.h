// The serial ports' UARTs, COM1-COM4 at their usual ports and IRQs, each on
// the line back-end the configuration plugs in.
#ifndef TOLVARIN_PC_UART_H
#define TOLVARIN_PC_UART_H

#include "pc/machine.h"

namespace pc {

void install_uarts(const Config& config);

}  // namespace pc

#endif
