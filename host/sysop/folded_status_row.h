// A terminal of 24 rows, what xterm and most desktop terminals open with,
// shows the PC's rows 1-24: the caller window whole and the status row with
// the caller, the clock and the log-on time. Row 25, with the date, the help
// hint and the program's name, is the one a sysop misses least; it is folded
// away, and a note in the shown status row's blank stretch says so. An
// attached terminal's own note (which key detaches) goes into a blank
// stretch the same way when the terminal has no row to spare for it.
#ifndef TOLVARIN_HOST_SYSOP_FOLDED_STATUS_ROW_H
#define TOLVARIN_HOST_SYSOP_FOLDED_STATUS_ROW_H

#include <string>

#include "host/sysop/screen_cells.h"
#include "pc/machine.h"

namespace host {

constexpr int pc_screen_rows = 25;
constexpr int pc_screen_columns = 80;
// The fewest terminal rows that show the door: one short of the PC's.
constexpr int fewest_terminal_rows = pc_screen_rows - 1;

inline constexpr char fold_note[] = "(row 25 folded away)";
constexpr int fold_note_length = sizeof fold_note - 1;

// Where a note of `length` goes in row `row` (0-based) of `cells`:
// right-aligned in the rightmost stretch of blanks that holds it with a
// blank on either side, so that it never covers or touches a character the
// door wrote there; -1 when no stretch is long enough.
int note_column(const ScreenCells& cells, int row, int length);
// The fold note's place in the PC's row `row`.
inline int fold_note_column(int row) { return note_column(pc_screen_cells(), row, fold_note_length); }

// The cell the terminal shows at `column` of a row with `note` laid over
// its blanks from `note_column` on, in their colours.
pc::Cell noted_row_cell(const ScreenCells& cells, int row, int column, int note_column, const std::string& note);

}  // namespace host

#endif
