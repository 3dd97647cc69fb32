/*
 * Draws the PC's text screen into a console buffer and keeps it current. open sets up the buffers
 * and draws once; after that update does the drawing, called directly, through resume, or through
 * keep_up at a limited rate. It redraws when the window's size or the cells' generation differs
 * from what was last drawn, or when shown_valid_ has been cleared. close brings back the earlier
 * buffer and leaves the object ready for another open.
 */
#include "host/windows/console_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/sysop/console_cells.h"
#include "host/sysop/folded_status_row.h"
#include "host/sysop/screen_cells.h"

namespace host {
namespace {

// As on a terminal: often enough for the sysop, rarely enough to cost
// nothing in a door that writes without idling.
constexpr auto keep_up_interval = std::chrono::milliseconds(20);
// Between two looks at the clock a call costs only a count and a comparison.
constexpr int keep_up_calls_per_clock_look = 32;

// Measures the visible window, not the buffer behind it. The edges of srWindow are inclusive: Top
// 0 and Bottom 24 make 25 rows.
bool window_of(HANDLE console, int& rows, int& columns)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info)) return false;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    return rows > 0 && columns > 0;
}

}  // namespace

bool ConsoleScreen::open()
{
    if (is_open()) return true;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    int rows, columns;
    if (output == INVALID_HANDLE_VALUE || output == nullptr || !window_of(output, rows, columns)) return false;
    // The buffer shown now by a handle of its own: standard output's handle
    // may stand for whichever buffer is active (it does under Wine).
    before_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    if (before_ == INVALID_HANDLE_VALUE) return false;
    screen_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CONSOLE_TEXTMODE_BUFFER, nullptr);
    own_buffer_ = screen_ != INVALID_HANDLE_VALUE && screen_ != nullptr;
    if (own_buffer_) {
        // Exactly the window, so that nothing scrolls.
        SetConsoleScreenBufferSize(screen_, {static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
        SetConsoleActiveScreenBuffer(screen_);
    } else {
        // Both names now stand for one handle; own_buffer_ being false keeps close from closing it
        // twice.
        screen_ = before_;
    }
    // window_of accepts only sizes above zero, so no size it reports can equal this one and the
    // first update takes on the real window.
    rows_ = columns_ = 0;
    shown_valid_ = false;
    update();
    return true;
}

void ConsoleScreen::close()
{
    if (!is_open()) return;
    if (own_buffer_) {
        SetConsoleActiveScreenBuffer(before_);
        CloseHandle(screen_);
    }
    CloseHandle(before_);
    screen_ = before_ = nullptr;
    own_buffer_ = false;
    suspended_ = false;
}

// True only when the size changed. When the window cannot be measured, the last known size stays
// in force.
bool ConsoleScreen::follow_window_size()
{
    int rows, columns;
    if (!window_of(screen_, rows, columns) || (rows == rows_ && columns == columns_)) return false;
    rows_ = rows;
    columns_ = columns;
    return true;
}

void ConsoleScreen::show_too_small()
{
    // Short lines, so that even a narrow console shows all of it.
    std::string size = std::to_string(columns_) + "x" + std::to_string(rows_);
    const std::string lines[] = {"Tolvarin needs a console", "of at least 80x24.", "This one is " + size + ":",
                                 "please make it larger."};
    // Blanks cover the whole window, or the picture drawn before would show around the message.
    std::vector<CHAR_INFO> blank(static_cast<size_t>(rows_ * columns_));
    for (CHAR_INFO& cell : blank) {
        cell.Char.UnicodeChar = L' ';
        cell.Attributes = 0x07;
    }
    // Both loops stop at the window's edge: a window of 3 rows gets the first three lines, one of
    // 10 columns the first ten characters of each.
    for (int row = 0; row < 4 && row < rows_; ++row) {
        for (int column = 0; column < columns_ && column < static_cast<int>(lines[row].size()); ++column)
            blank[static_cast<size_t>(row * columns_ + column)].Char.UnicodeChar = static_cast<wchar_t>(lines[row][column]);
    }
    SMALL_RECT area{0, 0, static_cast<SHORT>(columns_ - 1), static_cast<SHORT>(rows_ - 1)};
    WriteConsoleOutputW(screen_, blank.data(), {static_cast<SHORT>(columns_), static_cast<SHORT>(rows_)}, {0, 0},
                        &area);
}

void ConsoleScreen::suspend()
{
    if (!is_open() || suspended_) return;
    suspended_ = true;
    if (own_buffer_) SetConsoleActiveScreenBuffer(before_);
}

void ConsoleScreen::resume()
{
    if (!is_open() || !suspended_) return;
    suspended_ = false;
    if (own_buffer_) SetConsoleActiveScreenBuffer(screen_);
    // Where the console's own buffer is drawn into, the other program may have written over the
    // picture, and the generation does not tell of that.
    shown_valid_ = false;
    update();
}

void ConsoleScreen::update()
{
    if (!is_open() || suspended_) return;
    if (follow_window_size()) shown_valid_ = false;
    const ScreenCells& cells = pc_screen_cells();
    uint64_t generation = cells.generation();
    if (shown_valid_ && generation == shown_generation_) return;
    // Noted before the size is judged, so the message for a small console is not drawn again on
    // every call either.
    shown_generation_ = generation;
    shown_valid_ = true;
    std::vector<ConsoleCell> shown = console_cells(cells, rows_, columns_);
    if (shown.empty()) {
        show_too_small();
        return;
    }
    std::vector<CHAR_INFO> drawn(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        drawn[i].Char.UnicodeChar = static_cast<wchar_t>(shown[i].character);
        drawn[i].Attributes = shown[i].attributes;
    }
    // The cells come as whole rows: at 80 columns, 1920 cells make 24 rows.
    auto rows = static_cast<SHORT>(shown.size() / pc_screen_columns);
    CONSOLE_SCREEN_BUFFER_INFO info;
    SHORT top = 0, left = 0;
    // In a buffer larger than its window the visible part may start further down, so picture and
    // cursor are placed from the window's corner, or from 0,0 when it cannot be read.
    if (GetConsoleScreenBufferInfo(screen_, &info)) {
        top = info.srWindow.Top;
        left = info.srWindow.Left;
    }
    SMALL_RECT area{left, top, static_cast<SHORT>(left + pc_screen_columns - 1), static_cast<SHORT>(top + rows - 1)};
    WriteConsoleOutputW(screen_, drawn.data(), {pc_screen_columns, rows}, {0, 0}, &area);
    // With 24 rows shown, a cursor on row 24, counted from 0, is held on row 23.
    int cursor_row = std::clamp(cells.cursor_row(), 0, rows - 1);
    int cursor_column = std::clamp(cells.cursor_column(), 0, pc_screen_columns - 1);
    SetConsoleCursorPosition(screen_, {static_cast<SHORT>(left + cursor_column), static_cast<SHORT>(top + cursor_row)});
}

void ConsoleScreen::keep_up()
{
    // Every 32nd call goes on to the clock, and update follows only if 20 ms have passed since the
    // last one made here.
    if (!is_open() || ++calls_since_clock_look_ < keep_up_calls_per_clock_look) return;
    calls_since_clock_look_ = 0;
    auto now = std::chrono::steady_clock::now();
    if (now - last_kept_up_ < keep_up_interval) return;
    last_kept_up_ = now;
    update();
}

}  // namespace host
