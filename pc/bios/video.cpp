#include "pc/bios/video.h"

#include <algorithm>

#include "pc/hw/cpu.h"
#include "pc/host_link.h"
#include "pc/hw/idle.h"
#include "pc/pc.h"

namespace pc::video {
namespace {

constexpr uint16_t cursor_shape = 0x0607;
constexpr uint16_t bell_count = 0x0533;   // about 896 Hz
constexpr uint16_t bell_ms = 100;

struct RowOrder {
    uint8_t at[rows];
};

constexpr RowOrder rows_in_order()
{
    RowOrder order{};
    for (int row = 0; row < rows; ++row) order.at[row] = static_cast<uint8_t>(row);
    return order;
}

struct Screen {
    // The rows' cells are kept in any order: row r is cells[order.at[r]].
    // A scroll of whole rows, which every line feed at the bottom of the
    // screen or of a window makes, then moves row numbers, not every cell.
    Cell cells[rows][columns];
    RowOrder order = rows_in_order();
    int cursor_row = 0;
    int cursor_column = 0;
    uint64_t generation = 0;
};

Screen screen;
bool console_is_drawing = false;

Cell* row_cells(int row) { return screen.cells[screen.order.at[row]]; }
Cell& cell_at_cursor() { return row_cells(screen.cursor_row)[screen.cursor_column]; }

// In line: the handler's cursor move is most of its calls.
[[gnu::always_inline]] inline void set_cursor(int row, int column)
{
    screen.cursor_row = std::clamp(row, 0, rows - 1);
    screen.cursor_column = std::clamp(column, 0, columns - 1);
    ++screen.generation;
}

// Out of line, as the teletype: a character and a cursor move, most of the
// calls, then take the handler without saving registers for these.
[[gnu::noinline]] void scroll_up(int top, int left, int bottom, int right, int lines, uint8_t blank)
{
    top = std::clamp(top, 0, rows - 1);
    bottom = std::clamp(bottom, 0, rows - 1);
    left = std::clamp(left, 0, columns - 1);
    right = std::clamp(right, 0, columns - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = height;
    if (left == 0 && right == columns - 1) {
        // The rows that scroll out come back blank at the bottom.
        uint8_t* first = &screen.order.at[top];
        std::rotate(first, first + lines, first + height);
        for (int row = bottom - lines + 1; row <= bottom; ++row) {
            std::fill(row_cells(row), row_cells(row) + columns, Cell{' ', blank});
        }
        ++screen.generation;
        return;
    }
    // A window narrower than the screen, row by row.
    for (int row = top; row <= bottom; ++row) {
        Cell* target = row_cells(row) + left;
        int source = row + lines;
        if (source <= bottom) std::copy(row_cells(source) + left, row_cells(source) + right + 1, target);
        else std::fill(target, target + (right - left + 1), Cell{' ', blank});
    }
    ++screen.generation;
}

// The bell as the BIOS sounds it: channel 2 on for a moment, then off.
void ring_bell()
{
    out_byte(0x43, 0xB6);
    out_byte(0x42, static_cast<uint8_t>(bell_count));
    out_byte(0x42, static_cast<uint8_t>(bell_count >> 8));
    uint8_t gate = in_byte(0x61);
    out_byte(0x61, gate | 0x03);
    delay_ms(bell_ms);
    out_byte(0x61, gate & 0xFC);
}

void line_feed()
{
    if (screen.cursor_row < rows - 1) {
        set_cursor(screen.cursor_row + 1, screen.cursor_column);
        return;
    }
    // The new bottom row takes the attribute of the cell under the cursor.
    uint8_t blank = cell_at_cursor().attribute;
    scroll_up(0, 0, rows - 1, columns - 1, 1, blank);
}

[[gnu::noinline]] void teletype(uint8_t character)
{
    switch (character) {
    case 0x07: ring_bell(); return;
    case 0x08:
        if (screen.cursor_column > 0) set_cursor(screen.cursor_row, screen.cursor_column - 1);
        return;
    case 0x0D: set_cursor(screen.cursor_row, 0); return;
    case 0x0A: line_feed(); return;
    default: break;
    }
    cell_at_cursor().character = character;
    ++screen.generation;
    if (screen.cursor_column < columns - 1) {
        set_cursor(screen.cursor_row, screen.cursor_column + 1);
        return;
    }
    set_cursor(screen.cursor_row, 0);
    line_feed();
}

// What a writer other than the console driver shows, for the host's
// transcript; the driver's bytes went to the host as console bytes.
[[gnu::noinline]] void tell_host(uint8_t character, bool teletype, int count)
{
    if (teletype && character == 0x07) return;   // the bell reaches the host as the speaker
    for (int i = 0; i < count; ++i) host().bios_text(character, teletype, screen.cursor_row);
}

// The cells run on row by row and stop at the end of the screen.
[[gnu::noinline]] void write_cell_run(Cell cell, int count)
{
    int column = screen.cursor_column;
    for (int row = screen.cursor_row; row < rows && count > 0; ++row, column = 0) {
        int here = std::min(count, columns - column);
        std::fill(row_cells(row) + column, row_cells(row) + column + here, cell);
        count -= here;
    }
}

// One cell, what a console driver writes for every character, is stored in
// line; a run is out of line, so the handler needs no registers for it.
void write_cells(uint8_t character, uint8_t attribute, int count)
{
    if (count == 1) cell_at_cursor() = Cell{character, attribute};
    else write_cell_run(Cell{character, attribute}, count);
    ++screen.generation;
}

}  // namespace

void install()
{
    screen = Screen{};
    console_is_drawing = false;
    set_vector(vector, handler, InterruptKind::SOFTWARE);
}

namespace {

// A scroll and a teletype, whose bell waits on the timer, run with interrupts
// enabled, as the BIOS's own handler does with STI.
[[gnu::noinline]] void scroll_or_teletype(Registers& r)
{
    cpu::InterruptsEnabled sti;
    switch (r.ah()) {
    case 0x06:
        idle::note_work();
        scroll_up(r.ch(), r.cl(), r.dh(), r.dl(), r.al(), r.bh());
        if (r.al() != 0) host().lines_scrolled();   // 0 clears the window
        break;
    case 0x0E:
        idle::note_work();
        if (!console_is_drawing) tell_host(r.al(), true, 1);
        teletype(r.al());
        break;
    default: break;
    }
}

}  // namespace

// A cursor move or query and a cell read or write make no entry into the PC,
// so no interrupt could come while they run and enabling interrupts for them
// would change nothing: they take the short way, and they are most of the
// calls a text makes.
void handler(Registers& r)
{
    bool page0 = r.bh() == 0;
    switch (r.ah()) {
    case 0x02:
        if (page0) set_cursor(r.dh(), r.dl());
        return;
    case 0x03:
        if (!page0) return;
        r.set_dh(static_cast<uint8_t>(screen.cursor_row));
        r.set_dl(static_cast<uint8_t>(screen.cursor_column));
        r.cx = cursor_shape;
        return;
    case 0x08:
        if (!page0) return;
        r.set_al(cell_at_cursor().character);
        r.set_ah(cell_at_cursor().attribute);
        return;
    case 0x09:
        idle::note_work();
        if (!page0) return;
        if (!console_is_drawing) {
            int cells_left = rows * columns - (screen.cursor_row * columns + screen.cursor_column);
            tell_host(r.al(), false, std::min<int>(r.cx, cells_left));
        }
        write_cells(r.al(), r.bl(), r.cx);
        return;
    case 0x06:
    case 0x0E: scroll_or_teletype(r); return;
    default: return;
    }
}

const Cell& cell(int row, int column)
{
    return row_cells(std::clamp(row, 0, rows - 1))[std::clamp(column, 0, columns - 1)];
}

int cursor_row() { return screen.cursor_row; }
int cursor_column() { return screen.cursor_column; }
uint64_t generation() { return screen.generation; }
bool hooked() { return cpu::handler_of(vector) != handler; }
bool console_drawing(bool drawing)
{
    bool before = console_is_drawing;
    console_is_drawing = drawing;
    return before;
}

}  // namespace pc::video
