/*
 * Finds room for a note among a row's blanks and lays it over them one cell at a time.
 * noted_row_cell takes the column that note_column returns, -1 included, which leaves the row
 * unchanged.
 */
#include "host/sysop/folded_status_row.h"

namespace host {
namespace {

bool blank(const pc::Cell& cell) { return cell.character == ' ' || cell.character == 0; }

}  // namespace

int note_column(const ScreenCells& cells, int row, int length)
{
    int stretch_end = pc_screen_columns;   // one past the stretch of blanks being looked at
    // Column -1 counts as a character, so that a stretch reaching the left edge is closed and
    // measured too. A blank row and a length of 20 give 80 - 1 - 20 = 59: the note fills columns
    // 59 to 78 and 79 stays blank.
    for (int column = pc_screen_columns - 1; column >= -1; --column) {
        if (column >= 0 && blank(cells.cell(row, column))) continue;
        int stretch = stretch_end - (column + 1);
        if (stretch >= length + 2) return stretch_end - 1 - length;
        stretch_end = column;
    }
    return -1;
}

pc::Cell noted_row_cell(const ScreenCells& cells, int row, int column, int note_column, const std::string& note)
{
    pc::Cell cell = cells.cell(row, column);
    int length = static_cast<int>(note.size());
    if (note_column >= 0 && column >= note_column && column < note_column + length)
        cell.character = static_cast<uint8_t>(note[static_cast<size_t>(column - note_column)]);
    return cell;
}

}  // namespace host
