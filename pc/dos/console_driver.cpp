#include "pc/dos/console_driver.h"

#include <algorithm>
#include <iterator>

#include "pc/bios/video.h"
#include "pc/pc.h"

namespace pc::console_driver {
namespace {

constexpr uint8_t escape_byte = 0x1B;
constexpr int max_parameters = 8;
constexpr int tab_width = 8;
constexpr int max_parameter_value = 9999;
constexpr int bottom_row = video::rows - 1;
constexpr int last_column = video::columns - 1;
// ANSI colour numbers to the PC's: the two orders of red, green and blue.
constexpr uint8_t pc_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

enum class State { text, escape, sequence };

struct Driver {
    State state = State::text;
    int parameters[max_parameters] = {};
    int count = 0;   // parameters started so far
    bool private_form = false;
    uint8_t foreground = 7, background = 0;
    bool bold = false, blink = false, reverse = false, concealed = false;
    uint8_t attribute = 0x07;   // what the above make of a cell, worked out once per change
    int saved_row = 0, saved_column = 0;
};

Driver driver;

uint8_t attribute_of(const Driver& d)
{
    uint8_t foreground = d.foreground, background = d.background;
    if (d.reverse) std::swap(foreground, background);
    if (d.concealed) foreground = background;
    return static_cast<uint8_t>((d.blink ? 0x80 : 0) | background << 4 | (d.bold ? 0x08 : 0) | foreground);
}

void bios(uint8_t function, uint16_t ax_low, uint16_t bx, uint16_t cx, uint16_t dx)
{
    Registers r;
    r.ax = static_cast<uint16_t>(function << 8 | (ax_low & 0xFF));
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    interrupt(video::vector, r);
}

// Where the BIOS keeps page 0's cursor: a console driver reads it from the
// BIOS's data rather than asking through INT 10h for every character.
void read_cursor(int& row, int& column)
{
    row = video::cursor_row();
    column = video::cursor_column();
}

// A place on the screen.
void set_cursor(int row, int column) { bios(0x02, 0, 0, 0, static_cast<uint16_t>(row << 8 | column)); }

// A place that a sequence asked for, which stops at the screen's edge.
void move_cursor(int row, int column) { set_cursor(std::clamp(row, 0, bottom_row), std::clamp(column, 0, last_column)); }

void clear(int top, int left, int bottom, int right)
{
    bios(0x06, 0, static_cast<uint16_t>(driver.attribute << 8), static_cast<uint16_t>(top << 8 | left),
         static_cast<uint16_t>(bottom << 8 | right));
}

void teletype(uint8_t byte) { bios(0x0E, byte, 0, 0, 0); }

void put_character(uint8_t byte)
{
    bios(0x09, byte, driver.attribute, 1, 0);
    int row, column;
    read_cursor(row, column);
    if (column < last_column) {
        set_cursor(row, column + 1);
        return;
    }
    // The wrap is a new line like any other: a hook that keeps a window
    // (the door's screen guard) scrolls it for every row a long line needs.
    teletype('\r');
    teletype('\n');
}

// DOS expands a tab to the next multiple of eight columns before the
// console device sees it.
[[gnu::noinline]] void tab()
{
    int row, column;
    read_cursor(row, column);
    do {
        put_character(' ');
    } while (++column % tab_width != 0 && column < video::columns);
}

int parameter(int index, int fallback)
{
    int value = index < driver.count ? driver.parameters[index] : 0;
    return value == 0 ? fallback : value;
}

void select_attributes()
{
    for (int i = 0; i < std::max(driver.count, 1); ++i) {
        int value = i < driver.count ? driver.parameters[i] : 0;
        if (value == 0) {
            driver.foreground = 7;
            driver.background = 0;
            driver.bold = driver.blink = driver.reverse = driver.concealed = false;
        } else if (value == 1) {
            driver.bold = true;
        } else if (value == 5) {
            driver.blink = true;
        } else if (value == 7) {
            driver.reverse = true;
        } else if (value == 8) {
            driver.concealed = true;
        } else if (value >= 30 && value <= 37) {
            driver.foreground = pc_colour[value - 30];
        } else if (value >= 40 && value <= 47) {
            driver.background = pc_colour[value - 40];
        }
    }
    driver.attribute = attribute_of(driver);
}

void perform(uint8_t command)
{
    int row, column;
    read_cursor(row, column);
    switch (command) {
    case 'H':
    case 'f': move_cursor(parameter(0, 1) - 1, parameter(1, 1) - 1); break;
    case 'A': move_cursor(row - parameter(0, 1), column); break;
    case 'B': move_cursor(row + parameter(0, 1), column); break;
    case 'C': move_cursor(row, column + parameter(0, 1)); break;
    case 'D': move_cursor(row, column - parameter(0, 1)); break;
    case 's':
        driver.saved_row = row;
        driver.saved_column = column;
        break;
    case 'u': move_cursor(driver.saved_row, driver.saved_column); break;
    case 'J':
        if (driver.count == 1 && driver.parameters[0] == 2) {
            clear(0, 0, bottom_row, last_column);
            move_cursor(0, 0);
        }
        break;
    case 'K': clear(row, column, row, last_column); break;
    case 'm': select_attributes(); break;
    default: break;
    }
}

// Out of line, as a tab: the characters of a text then take write()
// without a stack frame for these.
[[gnu::noinline]] void take_sequence_byte(uint8_t byte)
{
    if (byte >= '0' && byte <= '9') {
        if (driver.count == 0) driver.count = 1;
        int& value = driver.parameters[driver.count - 1];
        value = std::min(value * 10 + (byte - '0'), max_parameter_value);
    } else if (byte == ';') {
        if (driver.count == 0) driver.count = 1;
        if (driver.count < max_parameters) driver.parameters[driver.count++] = 0;
    } else if (byte >= 0x20 && byte <= 0x3F) {
        driver.private_form = true;   // "ESC[?7h" and the like: not ours
    } else if (byte >= 0x40 && byte <= 0x7E) {
        driver.state = State::text;
        if (!driver.private_form) perform(byte);
    } else {
        driver.state = State::text;   // malformed: dropped with what came before
    }
}

}  // namespace

void reset() { driver = Driver{}; }

void write(uint8_t byte)
{
    switch (driver.state) {
    case State::text:
        if (byte == escape_byte) driver.state = State::escape;
        else if (byte == '\t') tab();
        else if (byte < 0x20) teletype(byte);
        else put_character(byte);
        break;
    case State::escape:
        if (byte == '[') {
            driver.state = State::sequence;
            driver.count = 0;
            driver.private_form = false;
            std::fill(std::begin(driver.parameters), std::end(driver.parameters), 0);
        } else {
            driver.state = State::text;
        }
        break;
    case State::sequence: take_sequence_byte(byte); break;
    }
}

}  // namespace pc::console_driver
