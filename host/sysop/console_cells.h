// The PC's screen as a Windows console shows it: one cell for each of the
// console's character cells, the glyph as UTF-16 and the attribute as the
// console's. The PC's attribute byte already has the console's layout
// (blue 1, green 2, red 4, intensity 8, the background above), save bit 7:
// blink on the PC, a bright background on the console. The PC's card
// blinks the character over its normal background, so the console gets
// that background without the blink it cannot show.
//
// A console of 24 rows gets the PC's rows 1-24 with row 25 folded away
// (folded_status_row.h), as a terminal of 24 rows does. The conversion
// knows no Windows type, so that it is tested on every system.
#ifndef TOLVARIN_HOST_SYSOP_CONSOLE_CELLS_H
#define TOLVARIN_HOST_SYSOP_CONSOLE_CELLS_H

#include <cstdint>
#include <vector>

#include "host/sysop/screen_cells.h"

namespace host {

struct ConsoleCell {
    char16_t character = u' ';
    uint16_t attributes = 0x07;
};

uint16_t console_attributes(uint8_t pc_attribute);

// The rows a console of `console_rows` rows shows, row by row, 80 cells
// each: 25 rows, or 24 with the fold; nothing for a console too small.
std::vector<ConsoleCell> console_cells(const ScreenCells& cells, int console_rows, int console_columns);

}  // namespace host

#endif
