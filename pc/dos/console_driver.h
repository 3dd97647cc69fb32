// The ANSI console driver on the DOS console output path. It interprets
//
//   ESC[r;cH  ESC[r;cf   cursor to row r, column c (1-based, default 1)
//   ESC[nA B C D         cursor up, down, forward, back by n (default 1),
//                        stopping at the screen's edge
//   ESC[s  ESC[u         save and restore the cursor
//   ESC[2J               clear the screen, cursor home
//   ESC[K                erase to the end of the line
//   ESC[...m             attributes: 0 normal, 1 bold, 5 blink, 7 reverse,
//                        8 concealed, 30-37 foreground, 40-47 background
//
// A tab becomes blanks up to the next multiple of eight columns, as DOS
// hands it to the console. Anything else after an ESC is swallowed, never
// printed. It draws only
// through INT 10h via the vector table: 09h for each character then 02h to
// step its cursor, 02h for cursor moves, 06h for clears, 0Eh for control
// characters and for the CR LF that wraps a line past the last column. It
// reads the cursor (03h) whenever it needs it, so it follows whoever else
// moved it.
#ifndef TOLVARIN_PC_DOS_CONSOLE_DRIVER_H
#define TOLVARIN_PC_DOS_CONSOLE_DRIVER_H

#include <cstdint>

namespace pc::console_driver {

void reset();
void write(uint8_t byte);

}  // namespace pc::console_driver

#endif
