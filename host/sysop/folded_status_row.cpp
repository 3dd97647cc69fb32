#include "host/sysop/folded_status_row.h"

namespace host {
namespace {

bool blank(const pc::Cell& cell) { return cell.character == ' ' || cell.character == 0; }

}  // namespace

int fold_note_column(int row)
{
    int stretch_end = pc_screen_columns;   // one past the stretch of blanks being looked at
    for (int column = pc_screen_columns - 1; column >= -1; --column) {
        if (column >= 0 && blank(pc::screen_cell(row, column))) continue;
        int length = stretch_end - (column + 1);
        if (length >= fold_note_length + 2) return stretch_end - 1 - fold_note_length;
        stretch_end = column;
    }
    return -1;
}

pc::Cell folded_row_cell(int row, int column, int note_column)
{
    pc::Cell cell = pc::screen_cell(row, column);
    if (note_column >= 0 && column >= note_column && column < note_column + fold_note_length)
        cell.character = static_cast<uint8_t>(fold_note[column - note_column]);
    return cell;
}

}  // namespace host
