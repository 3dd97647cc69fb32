/*
 * Draws through the BIOS, DOS, the console path and the character path, then reads the screen
 * cells back to check that rows 24 and 25 stay out of reach of the caller's text. The tests that
 * check scrolling first give the rows a letter of their own with fill_screen, then open a local
 * session, so a shifted letter shows how far the window moved. That order matters: once the
 * session is open, its guards keep ordinary output inside rows 1 to 23. The later tests cover
 * drawing on the status rows, attributes, the hooked vectors and long lines that wrap. The session
 * switches and results are shared through door.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/session/door_session.h"
#include "door/serial/port_driver.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/virtual_pc.h"

namespace {

char row_letter(int row) { return static_cast<char>('A' + row - 1); }

// Every row filled with its own letter, drawn before the guards exist so
// that rows 24 and 25 can be reached.
void fill_screen()
{
    // Row 1 gets 'A' and row 25 gets 'Y', so a letter names the row it came from.
    for (int row = 1; row <= 25; ++row) {
        Registers r;
        r.set_ah(0x02);
        // The BIOS counts rows from 0, so row 25 is selected with DH = 24.
        r.set_dh(static_cast<uint8_t>(row - 1));
        interrupt(0x10, r);
        r = Registers{};
        r.set_ah(0x09);
        r.set_al(static_cast<uint8_t>(row_letter(row)));
        r.set_bl(0x1E);
        // Function 09h writes CX copies without moving the cursor, so even the last cell of row 25
        // is filled without scrolling the screen.
        r.cx = 80;
        interrupt(0x10, r);
    }
}

std::string filled(int row) { return std::string(80, row_letter(row)); }

// Rows 1-22 moved up by one, row 23 blank in light grey, the status rows
// untouched.
void expect_window_scrolled_once(const VirtualPc& pc)
{
    for (int row = 1; row <= 22; ++row) EXPECT_EQ(pc.row(row), filled(row + 1)) << "row " << row;
    EXPECT_EQ(pc.row(23), std::string(80, ' '));
    // The fill used 0x1E, so 0x07 here shows that the row was newly blanked.
    EXPECT_EQ(pc.attribute(23, 1), 0x07);
    EXPECT_EQ(pc.row(24), filled(24));
    EXPECT_EQ(pc.row(25), filled(25));
}

// Calls DOS function 40h. The registers are cleared first and passed by reference, so afterwards
// the caller can read the byte count in AX and the carry flag.
void write_to_handle(uint16_t handle, const char* bytes, uint16_t count, Registers& r)
{
    r = Registers{};
    r.set_ah(0x40);
    r.bx = handle;
    r.cx = count;
    r.set_ds_dx(far_pointer(bytes));
    interrupt(0x21, r);
}

struct LineFeedPath {
    const char* name;
    void (*write)();
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const LineFeedPath& c, std::ostream* out) { *out << c.name; }

// The entries are different ways to emit one line feed, and all are held to the same result.
// Lambdas without captures convert to the plain function pointer in the struct.
const LineFeedPath line_feed_paths[] = {
    {"character_path", [] { local_put_char('\n'); }},
    {"console_path", [] { local_console_text("\n"); }},
    {"newline_primitive", [] { put_newline(); }},
    {"bios_teletype", [] {
         Registers r;
         r.set_ah(0x0E);
         r.set_al('\n');
         interrupt(0x10, r);
     }},
    {"standard_output", [] {
         Registers r;
         write_to_handle(1, "\n", 1, r);
     }},
    {"standard_error", [] {
         Registers r;
         write_to_handle(2, "\n", 1, r);
     }},
};

class LineFeedOnRow23 : public testing::TestWithParam<LineFeedPath> {};

TEST_P(LineFeedOnRow23, ScrollsOnlyTheCallerWindow)
{
    VirtualPc pc;
    fill_screen();
    open_local_session();
    set_local_cursor(23, 5);
    GetParam().write();
    expect_window_scrolled_once(pc);
    // Only the row is compared, so the paths are free to differ in the column they leave.
    EXPECT_EQ(pc.cursor_row(), 23);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, LineFeedOnRow23, testing::ValuesIn(line_feed_paths), CaseName());

TEST(LocalScreen, LineFeedAboveTheBottomMovesDownWithoutScrolling)
{
    VirtualPc pc;
    fill_screen();
    open_local_session();
    set_local_cursor(22, 5);
    local_console_text("\n");
    EXPECT_EQ(pc.cursor_row(), 23);
    EXPECT_EQ(pc.row(1), filled(1));
}

TEST(LocalScreen, StandardOutputGoesThroughTheConsoleAndReportsEveryByteWritten)
{
    VirtualPc pc;
    open_local_session();
    Registers r;
    write_to_handle(1, "ab\n", 3, r);
    // DOS reports the bytes written in AX, and a count below the 3 requested would look like a
    // short write to the program.
    EXPECT_EQ(r.ax, 3);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(pc.host().console, "ab\n");
    EXPECT_EQ(pc.row(1).substr(0, 2), "ab");
}

TEST(LocalScreen, AnsiClearReachesRowsOneToTwentyThreeOnly)
{
    VirtualPc pc;
    fill_screen();
    open_local_session();
    local_console_text("\x1B[2J");
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(pc.row(row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(pc.row(24), filled(24));
    EXPECT_EQ(pc.row(25), filled(25));
}

// Asking for row 25 lands on row 23 after one scroll, with the column kept. The same request again
// must not scroll, or redrawing at a fixed position would push the caller's text away.
TEST(LocalScreen, RepeatedCursorRequestForRow25ScrollsTheWindowOnce)
{
    VirtualPc pc;
    fill_screen();
    open_local_session();
    for (int request = 0; request < 2; ++request) {
        set_local_cursor(25, 7);
        EXPECT_EQ(pc.cursor_row(), 23);
        EXPECT_EQ(pc.cursor_column(), 7);
    }
    expect_window_scrolled_once(pc);
    // A different row below the window is a new line again.
    set_local_cursor(24, 1);
    // 'A' gave way to 'B' in the loop and gives way to 'C', the letter of row 3, here.
    EXPECT_EQ(pc.row(1), filled(3));
}

TEST(LocalScreen, CharacterInTheLastCellOfTheWindowWrapsByScrollingTheWindow)
{
    VirtualPc pc;
    fill_screen();
    open_local_session();
    set_local_cursor(23, 80);
    local_put_char('Z');
    EXPECT_EQ(pc.cursor_row(), 23);
    EXPECT_EQ(pc.cursor_column(), 1);
    // The letter was written on row 23; the wrap then scrolled the window, so it is found one row
    // higher.
    EXPECT_EQ(pc.character(22, 80), 'Z');
    // The fill left 0x1E in this cell, so the letter brought its own attribute. The control glyph
    // in the next test keeps the 0x1E it finds.
    EXPECT_EQ(pc.attribute(22, 80), 0x07);
    EXPECT_EQ(pc.row(24), filled(24));
    EXPECT_EQ(pc.row(25), filled(25));
}

// The BIOS teletype shows this control code as a glyph and would wrap by
// scrolling the whole screen.
TEST(LocalScreen, ControlGlyphInTheLastCellOfTheWindowWrapsInsideIt)
{
    VirtualPc pc;
    fill_screen();
    open_local_session();
    set_local_cursor(23, 80);
    local_put_char(0x01);
    EXPECT_EQ(pc.character(22, 80), 0x01);
    EXPECT_EQ(pc.attribute(22, 80), 0x1E);
    EXPECT_EQ(pc.cursor_row(), 23);
    EXPECT_EQ(pc.cursor_column(), 1);
    EXPECT_EQ(pc.row(24), filled(24));
    EXPECT_EQ(pc.row(25), filled(25));
}

// With the status area open and status_drawing set, 'x' in the last cell of row 24 must run on to
// row 25, not scroll. Closing the area brings the cursor from row 25 back to row 23 and keeps its
// column, 2.
TEST(LocalScreen, StatusDrawingRunsFromRow24IntoRow25WithoutScrolling)
{
    VirtualPc pc;
    fill_screen();
    open_local_session();
    open_status_area();
    door.status_drawing = 1;
    set_local_cursor(24, 80);
    local_put_status_text("xy");
    EXPECT_EQ(pc.character(24, 80), 'x');
    EXPECT_EQ(pc.character(25, 1), 'y');
    EXPECT_EQ(pc.cursor_row(), 25);
    EXPECT_EQ(pc.cursor_column(), 2);
    EXPECT_EQ(pc.row(1), filled(1));
    door.status_drawing = 0;
    close_status_area();
    EXPECT_EQ(pc.cursor_row(), 23);
    EXPECT_EQ(pc.cursor_column(), 2);
    // The window is back to 23 rows.
    local_console_text("\n");
    EXPECT_EQ(pc.row(1), filled(2));
    // Row 24 still holds 79 of its capital letters and the small x, though the window above it has
    // just scrolled.
    EXPECT_EQ(pc.row(24), filled(24).substr(0, 79) + "x");
}

TEST(LocalScreen, CodePageLettersAreCellsInTheCurrentAttribute)
{
    VirtualPc pc;
    open_local_session();
    set_local_attribute(0x0E);
    local_put_char(0x81);
    local_put_status_text("\x84");
    EXPECT_EQ(pc.character(1, 1), 0x81);
    EXPECT_EQ(pc.character(1, 2), 0x84);
    EXPECT_EQ(pc.attribute(1, 1), 0x0E);
    EXPECT_EQ(pc.attribute(1, 2), 0x0E);
    EXPECT_EQ(pc.cursor_column(), 3);
}

TEST(LocalScreen, ConsoleDriverColourBecomesTheCurrentAttribute)
{
    VirtualPc pc;
    open_local_session();
    local_console_text("\x1B[1;33;44mX");
    // Bold yellow is 0x0E and a blue background is 0x10, together 0x1E. The character path must
    // then use the same value for 'Y'.
    EXPECT_EQ(local_attribute(), 0x1E);
    local_put_char('Y');
    EXPECT_EQ(pc.attribute(1, 2), 0x1E);
}

// Unlike the ANSI clear, which stops at row 23, this one blanks all 25 rows and leaves minute_tick
// at 1.
TEST(LocalScreen, ClearingTheWholeScreenBlanksTheStatusRowsAndAsksForARedraw)
{
    VirtualPc pc;
    fill_screen();
    open_local_session();
    clear_local_screen();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(pc.row(row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(pc.cursor_row(), 1);
    EXPECT_EQ(door.minute_tick, 1);
    // Until the status rows are drawn again the whole screen is the window.
    set_local_cursor(23, 1);
    local_console_text("\n");
    EXPECT_EQ(pc.cursor_row(), 24);
}

TEST(LocalScreen, ClosingTheLineGivesTheVectorsBack)
{
    VirtualPc pc;
    // The vectors must be read before the session opens, since they are the values that closing
    // has to restore.
    InterruptVector video = get_vector(0x10), dos = get_vector(0x21), ctrl_break = get_vector(0x23);
    open_local_session();
    EXPECT_NE(get_vector(0x10), video);
    EXPECT_NE(get_vector(0x21), dos);
    EXPECT_EQ(door.vectors_hooked, 1);
    close_line();
    EXPECT_EQ(get_vector(0x10), video);
    EXPECT_EQ(get_vector(0x21), dos);
    EXPECT_EQ(get_vector(0x23), ctrl_break);
    EXPECT_EQ(door.vectors_hooked, 0);
    EXPECT_TRUE(interrupts_enabled());
}

TEST(LocalScreen, WithoutStatusLinesNoGuardIsInstalled)
{
    VirtualPc pc;
    InterruptVector video = get_vector(0x10);
    // This has to be set before the session opens, because opening decides whether the video guard
    // goes in.
    door.status_line_off = 1;
    open_local_session();
    EXPECT_EQ(get_vector(0x10), video);
    // The flag is 1 even though interrupt 10h was left alone, so it does not tell whether the
    // video guard is present.
    EXPECT_EQ(door.vectors_hooked, 1);
    set_local_cursor(23, 1);
    local_console_text("\n");
    EXPECT_EQ(pc.cursor_row(), 24);
}

TEST(LocalScreen, CtrlBreakOnlyEndsTheSession)
{
    VirtualPc pc;
    open_local_session();
    pc::post_ctrl_break();
    local_cursor_row();   // any entry into the PC delivers it
    EXPECT_EQ(door.session_ended, 1);
    EXPECT_EQ(door.exit_reason, 0);
}

}  // namespace

namespace {

// Lines written through the console path, starting on the window's bottom
// row, and the window as a 23-row terminal that wraps in the last column
// shows them: every row a line wraps onto scrolls the window once.
struct LongLines {
    const char* name;
    int length;   // of each line, written with CR LF after it
    int count;
};

void PrintTo(const LongLines& c, std::ostream* out) { *out << c.name; }

// Each line in its own letters, each 80 columns of it in the next one.
std::string long_line(const LongLines& c, int line)
{
    std::string text;
    for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + (line * 3 + i / 80) % 26);
    return text;
}

std::vector<std::string> rows_a_terminal_shows(const LongLines& c)
{
    std::vector<std::string> rows(1);
    for (int line = 0; line < c.count; ++line) {
        for (char letter : long_line(c, line)) {
            rows.back() += letter;
            // The new row starts as soon as the 80th letter is in, not when another follows. An
            // 80-column line therefore takes two rows, a full one and the empty one that its CR LF
            // then leaves.
            if (rows.back().size() == 80) rows.emplace_back();
        }
        rows.emplace_back();
    }
    for (std::string& row : rows) row.resize(80, ' ');
    return rows;
}

class LongLinesAtTheBottom : public testing::TestWithParam<LongLines> {};

TEST_P(LongLinesAtTheBottom, WrapOntoRowsOfTheirOwn)
{
    const LongLines& c = GetParam();
    VirtualPc pc;
    open_local_session();
    local_console_text("\x1B[2J");
    set_local_cursor(23, 1);
    // Writing starts on row 23, so 22 blank rows stand above the first line.
    std::vector<std::string> expected(22, std::string(80, ' '));
    for (const std::string& row : rows_a_terminal_shows(c)) expected.push_back(row);
    for (int line = 0; line < c.count; ++line) local_console_text((long_line(c, line) + "\r\n").c_str());
    // The last 23 expected rows are the visible ones. Twelve lines of 100 columns make 24 rows
    // plus the one the cursor is on; with the 22 blanks that is 47, so row 1 shows index 24.
    size_t first = expected.size() - 23;
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(pc.row(row), expected[first + row - 1]) << "row " << row;
    EXPECT_EQ(pc.cursor_row(), 23);
    EXPECT_EQ(pc.cursor_column(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongLinesAtTheBottom,
                         testing::Values(LongLines{"hundred_columns", 100, 12}, LongLines{"eighty_columns", 80, 12},
                                         LongLines{"two_hundred_columns", 200, 9},
                                         LongLines{"short_lines", 30, 30}),
                         CaseName());

}  // namespace
