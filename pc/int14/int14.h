// The resident serial drivers behind INT 14h: a FOSSIL driver and a
// DigiBoard driver, each present only when the configuration asks for it.
// Port n (DX) is the UART of COM n+1 and so its line. Both buffer by
// themselves and poll the UART at every entry into the PC, with its
// interrupt off; the first call on a port sets the UART up that way.
//
// FOSSIL (AH = function):
//   1Ch, 04h  initialise: AX = 1954h, BL = highest function, BH = revision;
//             raises DTR
//   1Dh, 05h  de-initialise: the driver lets go of the UART
//   01h       send AL, waiting for room; AX = status as 03h
//   02h       receive into AL, waiting for a byte; AH = 0 (80h on time-out)
//   03h       status: AH bit 0 data ready, 1 overrun, 5 room to send,
//             6 output empty; AL bit 7 DCD, 6 RI, 5 DSR, 4 CTS, 3 always set
//   06h       DTR: AL = 0 lower, 1 raise; registers unchanged
//   08h       wait until all output has gone out
//   0Ch       peek: AX = FFFFh when nothing waits, else AH = 0, AL = byte
//   10h       AL bit 0: watch for Ctrl-C / Ctrl-K; bit 1: stop the
//             transmitter. AX = 1 when one arrived since the last call.
//
// DigiBoard (AH or AX = function):
//   06FFh     identification: ES:BX (`pointer`) = "DIGI ..." text
//   2001h     port set-up (no-op here); 09h purges the receive buffer
//   12h       AX = room in the output buffer, 256 once everything is out
//   01h       send AL; AH bit 7 when there was no room in time
//   02h       receive into AL, waiting for a byte; AH bit 7 on time-out
//   03h       status as FOSSIL, AL bit 0 = DTR as the driver drives it
//   0Ah       AX = bytes waiting
//   0500h     AL = modem status (bit 7 DCD)
//   0Bh, 13h  lower, raise DTR
//
// Without either driver the vector answers as an empty one: registers as
// they were passed.
#ifndef TOLVARIN_PC_INT14_INT14_H
#define TOLVARIN_PC_INT14_INT14_H

#include "pc/config.h"

namespace pc {

void install_int14_drivers(const Config& config);

}  // namespace pc

#endif
