// One character cell of the PC's text screen, as the BIOS keeps it.
#ifndef TOLVARIN_PC_SCREEN_CELL_H
#define TOLVARIN_PC_SCREEN_CELL_H

#include <cstdint>

namespace pc {

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
};

}  // namespace pc

#endif
