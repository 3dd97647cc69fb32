#include "door/output/local_screen.h"

#include "door/common/interrupts_off.h"
#include "door/session/door_session.h"
#include "pc/pc.h"

// Rows and columns of the caller window, 1-based. Only the bottom row moves:
// the status area widens it to the whole screen while rows 24-25 are drawn.
static const uint8_t window_top = 1;
static const uint8_t window_left = 1;
static const uint8_t window_right = 80;
static const uint8_t screen_rows = 25;
static const uint8_t caller_window_bottom = 23;
static const uint8_t blank_attribute = 0x07;

static uint8_t current_attribute = 0;
static uint8_t window_bottom = caller_window_bottom;
// The last row below the window that somebody asked the cursor to go to; a
// console driver that believes the screen is 25 rows tall asks for the same
// row again after each line, and only a new row means a new line.
static uint8_t remembered_row = 0;

static InterruptVector previous_video_handler;
static InterruptVector previous_dos_handler;

// A guard may read the bottom row between any two instructions, so it is
// never seen half set.
static void set_window_bottom(uint8_t row)
{
    InterruptsOff off;
    window_bottom = row;
}

static void video_call(uint8_t function, Registers& registers)
{
    registers.set_ah(function);
    interrupt(0x10, registers);
}

static void teletype(uint8_t c)
{
    Registers registers;
    registers.set_al(c);
    registers.bx = 0;
    video_call(0x0E, registers);
}

// Cursor row and column as the BIOS counts them (from 0).
static Registers read_cursor()
{
    Registers registers;
    registers.bx = 0;
    video_call(0x03, registers);
    return registers;
}

static void bios_set_cursor(uint8_t row0, uint8_t column0)
{
    Registers registers;
    registers.bx = 0;
    registers.set_dh(row0);
    registers.set_dl(column0);
    video_call(0x02, registers);
}

static void scroll_up(uint8_t lines, uint8_t top, uint8_t bottom)
{
    Registers registers;
    registers.set_al(lines);
    registers.set_bh(blank_attribute);
    registers.set_ch(static_cast<uint8_t>(top - 1));
    registers.set_cl(static_cast<uint8_t>(window_left - 1));
    registers.set_dh(static_cast<uint8_t>(bottom - 1));
    registers.set_dl(static_cast<uint8_t>(window_right - 1));
    video_call(0x06, registers);
}

static void scroll_window()
{
    scroll_up(1, window_top, window_bottom);
}

static bool cursor_on_or_below_window_bottom()
{
    return read_cursor().dh() + 1 >= window_bottom;
}

void local_put_char(uint8_t c)
{
    if (c < 32) teletype(c);
    else local_write_cell(c);
}

void local_put_status_text(const char* text)
{
    for (; *text != 0; ++text) local_put_char(static_cast<uint8_t>(*text));
}

void local_write_cell(uint8_t c)
{
    Registers registers;
    registers.set_al(c);
    registers.set_bh(0);
    registers.set_bl(current_attribute);
    registers.cx = 1;
    video_call(0x09, registers);
    local_advance();
}

void local_advance()
{
    Registers cursor = read_cursor();
    if (cursor.dl() + 1 < window_right) {
        bios_set_cursor(cursor.dh(), static_cast<uint8_t>(cursor.dl() + 1));
    } else if (door.status_drawing == 1) {
        // Row 24 runs straight on into row 25; nothing may scroll meanwhile.
        bios_set_cursor(screen_rows - 1, 0);
    } else {
        local_newline();
    }
}

void local_newline()
{
    teletype('\r');
    teletype('\n');
}

void local_console_text(const char* text)
{
    for (; *text != 0; ++text) {
        Registers registers;
        registers.set_ah(0x02);
        registers.set_dl(static_cast<uint8_t>(*text));
        interrupt(0x21, registers);
    }
}

void set_local_cursor(int16_t row, int16_t column)
{
    bios_set_cursor(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

int16_t local_cursor_row()
{
    return static_cast<int16_t>(read_cursor().dh() + 1);
}

int16_t local_cursor_column()
{
    return static_cast<int16_t>(read_cursor().dl() + 1);
}

int16_t set_local_attribute(int16_t attribute)
{
    current_attribute = static_cast<uint8_t>(attribute);
    return attribute;
}

int16_t local_attribute()
{
    return current_attribute;
}

void clear_local_screen()
{
    open_status_area();
    set_local_cursor(1, 1);
    scroll_up(0, 1, screen_rows);
    // The status rows are gone too; the next poll draws them again.
    door.minute_tick = 1;
}

void open_status_area()
{
    set_window_bottom(screen_rows);
    set_local_cursor(caller_window_bottom, 1);
}

void close_status_area()
{
    Registers cursor = read_cursor();
    uint8_t row = static_cast<uint8_t>(cursor.dh() + 1);
    if (row > caller_window_bottom) {
        row = caller_window_bottom;
        bios_set_cursor(static_cast<uint8_t>(row - 1), cursor.dl());
    }
    set_window_bottom(row);
}

// The BIOS teletype shows most control codes as glyphs and wraps after the
// last column by a line feed of its own, which would scroll the whole screen
// past the guard. In the window's last cell the guard writes the glyph
// itself, in the cell's attribute as the teletype would, and wraps with a
// line feed it can confine.
static bool teletype_wraps_below_window(Registers& registers)
{
    uint8_t c = registers.al();
    if (c == '\a' || c == '\b' || c == '\r' || c == '\n') return false;
    Registers cursor = read_cursor();
    return cursor.dl() + 1 >= window_right && cursor.dh() + 1 >= window_bottom;
}

static void teletype_in_last_cell(uint8_t c)
{
    Registers cell;
    cell.set_ah(0x08);
    cell.bx = 0;
    chain_to(previous_video_handler, cell);
    Registers glyph;
    glyph.set_ah(0x09);
    glyph.set_al(c);
    glyph.set_bl(cell.ah());
    glyph.cx = 1;
    chain_to(previous_video_handler, glyph);
    local_newline();
}

static void video_guard(Registers& registers)
{
    switch (registers.ah()) {
    case 0x0E:
        if (registers.al() == '\n' && cursor_on_or_below_window_bottom()) {
            scroll_window();
            return;
        }
        if (teletype_wraps_below_window(registers)) {
            teletype_in_last_cell(registers.al());
            return;
        }
        break;
    case 0x06:
        if (registers.dh() + 1 >= window_bottom) registers.set_dh(static_cast<uint8_t>(window_bottom - 1));
        break;
    case 0x09:
        // The console driver's colour becomes ours, so text written after an
        // ANSI colour sequence keeps that colour on the character path too.
        current_attribute = registers.bl();
        break;
    case 0x02: {
        uint8_t row = static_cast<uint8_t>(registers.dh() + 1);
        if (row > window_bottom) {
            if (row != remembered_row) {
                remembered_row = row;
                scroll_window();
            }
            registers.set_dh(static_cast<uint8_t>(window_bottom - 1));
        }
        break;
    }
    default:
        break;
    }
    chain_to(previous_video_handler, registers);
}

static void dos_guard(Registers& registers)
{
    if (registers.ah() == 0x02 && registers.dl() == '\n' && cursor_on_or_below_window_bottom()) {
        scroll_window();
        return;
    }
    if (registers.ah() == 0x40 && (registers.bx == 1 || registers.bx == 2)) {
        // Standard output and error byte by byte through display output, so
        // the runtime's line feeds scroll only the caller window.
        // The bytes may lie in another program's segment: the sysop's shell
        // writes from its own.
        for (uint16_t i = 0; i < registers.cx; ++i) {
            Registers output;
            output.set_ah(0x02);
            output.set_dl(far_read_byte(registers.ds_dx, i));
            interrupt(0x21, output);
        }
        registers.ax = registers.cx;
        registers.carry = false;
        return;
    }
    chain_to(previous_dos_handler, registers);
}

void install_screen_guards()
{
    // Each session's guards start from the whole caller window.
    window_bottom = caller_window_bottom;
    remembered_row = 0;
    previous_video_handler = get_vector(0x10);
    set_vector(0x10, video_guard, InterruptKind::SOFTWARE);
    previous_dos_handler = get_vector(0x21);
    set_vector(0x21, dos_guard, InterruptKind::SOFTWARE);
}

void remove_screen_guards()
{
    if (previous_video_handler.is_empty()) return;
    set_vector(0x10, previous_video_handler);
    set_vector(0x21, previous_dos_handler);
    previous_video_handler = InterruptVector{};
    previous_dos_handler = InterruptVector{};
}

void local_screen_reset()
{
    current_attribute = 0;
    window_bottom = caller_window_bottom;
    remembered_row = 0;
    previous_video_handler = InterruptVector{};
    previous_dos_handler = InterruptVector{};
}
