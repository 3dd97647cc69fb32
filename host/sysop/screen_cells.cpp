/*
 * Passes each question about the screen straight on to the pc functions and keeps no copy of its
 * own.
 */
#include "host/sysop/screen_cells.h"

namespace host {
namespace {

class PcScreenCells : public ScreenCells {
public:
    pc::Cell cell(int row, int column) const override { return pc::screen_cell(row, column); }
    uint64_t generation() const override { return pc::screen_generation(); }
    int cursor_row() const override { return pc::cursor_row(); }
    int cursor_column() const override { return pc::cursor_column(); }
};

}  // namespace

const ScreenCells& pc_screen_cells()
{
    // Made at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const PcScreenCells cells;
    return cells;
}

}  // namespace host
