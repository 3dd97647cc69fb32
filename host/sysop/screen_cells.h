// Where the sysop screen takes the cells it draws: the PC's own screen in
// the door, the door's screen as it came over the sysop socket in an
// attached terminal (tolvar --attach), so that both are drawn by one code.
#ifndef TOLVARIN_HOST_SYSOP_SCREEN_CELLS_H
#define TOLVARIN_HOST_SYSOP_SCREEN_CELLS_H

#include <cstdint>

#include "pc/machine.h"

namespace host {

class ScreenCells {
public:
    virtual ~ScreenCells() = default;
    virtual pc::Cell cell(int row, int column) const = 0;
    // Changes whenever a cell does.
    virtual uint64_t generation() const = 0;
    virtual int cursor_row() const = 0;
    virtual int cursor_column() const = 0;
};

// The PC's screen.
const ScreenCells& pc_screen_cells();

}  // namespace host

#endif
