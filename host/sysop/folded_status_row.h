// A terminal of 24 rows, what xterm and most desktop terminals open with,
// shows the PC's rows 1-24: the caller window whole and the status row with
// the caller, the clock and the log-on time. Row 25, with the date, the help
// hint and the program's name, is the one a sysop misses least; it is folded
// away, and a note in the shown status row's blank stretch says so.
#ifndef TOLVARIN_HOST_SYSOP_FOLDED_STATUS_ROW_H
#define TOLVARIN_HOST_SYSOP_FOLDED_STATUS_ROW_H

#include "pc/machine.h"

namespace host {

constexpr int pc_screen_rows = 25;
constexpr int pc_screen_columns = 80;
// The fewest terminal rows that show the door: one short of the PC's.
constexpr int fewest_terminal_rows = pc_screen_rows - 1;

inline constexpr char fold_note[] = "(row 25 folded away)";
constexpr int fold_note_length = sizeof fold_note - 1;

// Where the note goes in the PC's row `row` (0-based): right-aligned in the
// rightmost stretch of blanks that holds it with a blank on either side, so
// that it never covers or touches a character the door wrote there; -1 when
// no stretch is long enough.
int fold_note_column(int row);

// The cell the terminal shows at `column` of the folded status row, the
// note starting at `note_column` laid over the PC's blanks in their colours.
pc::Cell folded_row_cell(int row, int column, int note_column);

}  // namespace host

#endif
