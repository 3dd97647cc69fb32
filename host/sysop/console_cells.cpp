/*
 * Copies the PC's screen row by row into a flat list of console cells, turning each character into
 * its glyph and each attribute into the console's. The cell at a row and column has the index row
 * * 80 + column, so a console of 24 rows gets 1920 cells and a taller one 2000.
 */
#include "host/sysop/console_cells.h"

#include <algorithm>

#include "host/cp437.h"
#include "host/sysop/folded_status_row.h"

namespace host {

// Blinking 0x9E becomes 0x1E, the same colours without bit 7.
uint16_t console_attributes(uint8_t pc_attribute) { return pc_attribute & 0x7F; }

std::vector<ConsoleCell> console_cells(const ScreenCells& cells, int console_rows, int console_columns)
{
    if (console_rows < fewest_terminal_rows || console_columns < pc_screen_columns) return {};
    int rows = std::min(console_rows, pc_screen_rows);
    int last_row = rows - 1;
    // -1 when all 25 rows are shown or the note finds no room; the last row then goes out as it
    // is.
    int fold_column = rows < pc_screen_rows ? note_column(cells, last_row, fold_note_length) : -1;
    std::vector<ConsoleCell> shown;
    shown.reserve(static_cast<size_t>(rows * pc_screen_columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < pc_screen_columns; ++column) {
            pc::Cell cell = row == last_row && fold_column >= 0
                                ? noted_row_cell(cells, row, column, fold_column, fold_note)
                                : cells.cell(row, column);
            shown.push_back({static_cast<char16_t>(cp437_glyph(cell.character)), console_attributes(cell.attribute)});
        }
    }
    return shown;
}

}  // namespace host
