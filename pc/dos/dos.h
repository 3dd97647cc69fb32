// DOS, INT 21h. Buffers and paths come in `pointer` (DS:DX); on failure the
// carry is set and AX holds the DOS error code.
//
//   AH=02h  display output       DL character, through the console driver
//   AH=2Ah  get date             -> CX year, DH month, DL day, AL weekday
//   AH=2Ch  get time             -> CH hour, CL minute, DH second,
//                                   DL hundredths
//   AH=3Ch  create file          CX attributes, pointer ASCIIZ path -> AX handle
//   AH=3Dh  open file            AL mode (access, sharing), pointer ASCIIZ
//                                path -> AX handle
//   AH=3Eh  close handle         BX handle
//   AH=3Fh  read                 BX handle, CX count, pointer buffer
//                                -> AX bytes read
//   AH=40h  write                BX handle, CX count, pointer buffer
//                                -> AX bytes written; handles 1 and 2 are the
//                                console
//   AH=42h  seek                 BX handle, AL origin (0 start, 1 current,
//                                2 end), CX:DX offset -> DX:AX position
//   AH=4Bh  run program, wait    AL 0, pointer ASCIIZ program path
//   AH=4Dh  exit code of the last program run -> AX
// Other functions leave the registers as they were.
//
// INT 23h (Ctrl-Break): DOS's own handler ends the program as DOS does, after
// the registered exit routines.
#ifndef TOLVARIN_PC_DOS_DOS_H
#define TOLVARIN_PC_DOS_DOS_H

#include <cstdint>

#include "pc/pc.h"

namespace pc::dos {

constexpr uint8_t vector = 0x21;
constexpr uint8_t ctrl_break_vector = 0x23;
constexpr int ctrl_break_exit_status = 5;   // the program's "ended by a signal or Ctrl-Break before the door opened"

void install();
void handler(Registers& registers);
// A byte on the console: to the host's console and through the console
// driver onto the screen.
void console_output(uint8_t byte);

}  // namespace pc::dos

#endif
