// BIOS video service, INT 10h, on page 0 of an 80x25 colour text screen.
// Rows and columns 0-based, as the BIOS counts them.
//
//   AH=02h  set cursor          BH page, DH row, DL column
//   AH=03h  read cursor         BH page -> DH row, DL column, CX shape 0607h
//   AH=06h  scroll window up    AL lines (0 = clear), BH blank attribute,
//                               CH,CL upper left, DH,DL lower right
//   AH=08h  read cell at cursor BH page -> AL character, AH attribute
//   AH=09h  write cells         AL character, BL attribute, CX count; the
//                               cursor stays
//   AH=0Eh  teletype            AL character: 07h rings the bell, 08h moves
//                               left without erasing, 0Dh to column 0, 0Ah one
//                               row down with the whole screen scrolling at
//                               the bottom; others are glyphs that advance the
//                               cursor and wrap at column 80
// Other functions and other pages leave the registers as they were.
#ifndef TOLVARIN_PC_BIOS_VIDEO_H
#define TOLVARIN_PC_BIOS_VIDEO_H

#include "pc/screen_cell.h"
#include "pc/pc.h"

namespace pc::video {

constexpr int rows = 25;
constexpr int columns = 80;
constexpr uint8_t vector = 0x10;

void install();
void handler(Registers& registers);

const Cell& cell(int row, int column);
int cursor_row();
int cursor_column();
uint64_t generation();
// The vector leads elsewhere than to handler().
bool hooked();
// While the console driver draws a byte that the host has had as a console
// byte, its cells are not told again as BIOS text. Gives the value before,
// for a console byte that an interrupt handler writes inside another.
bool console_drawing(bool drawing);

}  // namespace pc::video

#endif
