#include <gtest/gtest.h>

#include "pc/pc.h"
#include "support/case_name.h"
#include "support/virtual_pc.h"

namespace {

void video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    interrupt(0x10, r);
}

void set_cursor(int row, int column) { video(0x0200, 0, 0, static_cast<uint16_t>(row << 8 | column)); }
void teletype(uint8_t c) { video(static_cast<uint16_t>(0x0E00 | c)); }

void teletype_text(const std::string& text)
{
    for (char c : text) teletype(static_cast<uint8_t>(c));
}

struct TeletypeCase {
    const char* name;
    int start_row, start_column;   // 0-based, as the BIOS counts
    const char* text;
    int row, column;               // where the cursor ends
    const char* row_text;          // the start row afterwards, trailing blanks cut
};

// Rows 0 to count-1 filled with A, B, C... in attribute 7.
void letter_rows(int count)
{
    for (int row = 0; row < count; ++row) {
        set_cursor(row, 0);
        video(static_cast<uint16_t>(0x0900 | ('A' + row)), 0x0007, 80);
    }
}

std::string trimmed(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

const TeletypeCase teletype_cases[] = {
    {"glyphs_advance", 3, 0, "ab", 3, 2, "ab"},
    {"carriage_return", 3, 0, "abc\r", 3, 0, "abc"},
    {"backspace_does_not_erase", 3, 0, "abc\b\b", 3, 1, "abc"},
    {"backspace_stops_at_column_0", 3, 0, "\b", 3, 0, ""},
    {"line_feed_keeps_the_column", 3, 0, "ab\n", 4, 2, "ab"},
    {"overwrite_after_CR", 3, 0, "abc\rX", 3, 1, "Xbc"},
    {"wrap_at_column_80", 3, 78, "xyz", 4, 1, "xy"},
    {"a_code_page_437_glyph", 3, 0, "\x81", 3, 1, "\x81"},
};

class BiosTeletypeText : public ::testing::TestWithParam<TeletypeCase> {};

TEST_P(BiosTeletypeText, ControlCharactersAndWrapMoveTheCursorAsThePcDoes)
{
    const TeletypeCase& c = GetParam();
    VirtualPc machine;
    set_cursor(c.start_row, c.start_column);
    teletype_text(c.text);
    EXPECT_EQ(pc::cursor_row(), c.row) << c.name;
    EXPECT_EQ(pc::cursor_column(), c.column) << c.name;
    EXPECT_EQ(trimmed(pc::screen_row_text(c.start_row)).substr(c.start_column), c.row_text) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Texts, BiosTeletypeText, ::testing::ValuesIn(teletype_cases), CaseName());

TEST(BiosTeletype, BellSoundsTheSpeakerAndMovesNothing)
{
    VirtualPc machine;
    set_cursor(2, 5);
    teletype('\a');
    EXPECT_EQ(pc::speaker_starts(), 1u);
    EXPECT_FALSE(pc::speaker_on());
    ASSERT_EQ(machine.host().speaker_events.size(), 2u);
    EXPECT_GT(machine.host().speaker_events[0], 800u);
    EXPECT_EQ(machine.host().speaker_events[1], 0u);
    EXPECT_EQ(pc::cursor_column(), 5);
    EXPECT_EQ(trimmed(pc::screen_row_text(2)), "");
}

TEST(BiosTeletype, LineFeedOnTheBottomRowScrollsTheWholeScreen)
{
    VirtualPc machine;
    set_cursor(0, 0);
    teletype_text("top");
    set_cursor(1, 0);
    teletype_text("second");
    set_cursor(24, 0);
    teletype_text("bottom\n");
    EXPECT_EQ(pc::cursor_row(), 24);
    EXPECT_EQ(pc::cursor_column(), 6);
    EXPECT_EQ(trimmed(machine.row(25)), "");
    EXPECT_EQ(trimmed(machine.row(1)), "second");   // "top" scrolled away
    EXPECT_EQ(trimmed(machine.row(24)), "bottom");
}

TEST(BiosVideo, ScrollUpMovesTheWindowAndBlanksWithTheGivenAttribute)
{
    VirtualPc machine;
    letter_rows(5);
    // Scroll rows 1-3, columns 10-19, up by one with blank attribute 0x1E.
    video(0x0601, 0x1E00, 0x010A, 0x0313);
    EXPECT_EQ(machine.character(2, 11), 'C');
    EXPECT_EQ(machine.character(3, 20), 'D');
    EXPECT_EQ(machine.character(4, 11), ' ');
    EXPECT_EQ(machine.attribute(4, 11), 0x1E);
    EXPECT_EQ(machine.character(4, 10), 'D');   // outside the window
    EXPECT_EQ(machine.character(4, 21), 'D');
    EXPECT_EQ(machine.character(5, 11), 'E');   // below it
    EXPECT_EQ(machine.character(1, 11), 'A');   // above it

    video(0x0600, 0x4F00, 0x0000, 0x184F);   // AL = 0 clears everything
    EXPECT_EQ(machine.character(3, 40), ' ');
    EXPECT_EQ(machine.attribute(25, 80), 0x4F);
}

TEST(BiosVideo, WriteReadAndCursorQueries)
{
    VirtualPc machine;
    set_cursor(7, 78);
    video(0x0958, 0x0031, 3);   // three 'X' in 0x31 from row 7 column 78 on
    EXPECT_EQ(machine.character(8, 79), 'X');
    EXPECT_EQ(machine.character(9, 1), 'X');
    EXPECT_EQ(machine.attribute(9, 1), 0x31);
    EXPECT_EQ(machine.character(9, 2), ' ');

    Registers r;
    r.ax = 0x0300;
    interrupt(0x10, r);
    EXPECT_EQ(r.dh(), 7);
    EXPECT_EQ(r.dl(), 78);
    r.ax = 0x0800;
    interrupt(0x10, r);
    EXPECT_EQ(r.al(), 'X');
    EXPECT_EQ(r.ah(), 0x31);

    r.ax = 0x0300;
    r.bx = 0x0100;   // page 1 does not exist here: registers stay
    r.dx = 0x1234;
    interrupt(0x10, r);
    EXPECT_EQ(r.dx, 0x1234);
}

TEST(BiosVideo, ScrollUpOfWholeRowsMovesTheBandAndLeavesTheRest)
{
    VirtualPc machine;
    letter_rows(8);
    // Rows 2-6 (BIOS counting), every column, up by two with blank attribute 0x2F.
    video(0x0602, 0x2F00, 0x0200, 0x064F);
    const char expected[] = "ABEFG  H";
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(machine.character(row + 1, 1), expected[row]) << "row " << row;
        EXPECT_EQ(machine.character(row + 1, 80), expected[row]) << "row " << row;
    }
    EXPECT_EQ(machine.attribute(6, 1), 0x2F);
    EXPECT_EQ(machine.attribute(7, 80), 0x2F);
    EXPECT_EQ(machine.attribute(8, 1), 0x07);
}

TEST(BiosVideo, WrittenCellsStopAtTheEndOfTheScreen)
{
    VirtualPc machine;
    set_cursor(24, 77);
    video(0x0959, 0x0071, 10);
    EXPECT_EQ(machine.character(25, 77), ' ');
    EXPECT_EQ(machine.character(25, 78), 'Y');
    EXPECT_EQ(machine.character(25, 80), 'Y');
    EXPECT_EQ(machine.attribute(25, 80), 0x71);
    EXPECT_EQ(machine.character(1, 1), ' ');   // nothing wraps to the top
}

// Scrolls of whole rows leave every later access (a run of cells over a row's
// end, a narrow scroll, the text the sysop's screen reads) in screen order.
TEST(BiosVideo, AfterWholeRowScrollsTheRowsStayInScreenOrder)
{
    VirtualPc machine;
    letter_rows(25);
    for (int i = 0; i < 3; ++i) video(0x0601, 0x0700, 0x0000, 0x164F);   // rows 0-22 up by one
    set_cursor(5, 78);
    video(0x095A, 0x0007, 4);                  // "ZZ" ends row 5, "ZZ" starts row 6
    video(0x0601, 0x0700, 0x0501, 0x0602);     // columns 1-2 of rows 5-6 up by one
    std::string expected;
    for (int row = 0; row < 25; ++row) {
        char letter = row < 20 ? static_cast<char>('D' + row) : row < 23 ? ' ' : static_cast<char>('A' + row);
        std::string text(80, letter);
        if (row == 5) text.replace(78, 2, "ZZ");
        if (row == 6) text.replace(0, 2, "ZZ");
        if (row == 5) text.replace(1, 2, "ZJ");
        if (row == 6) text.replace(1, 2, "  ");
        expected += text + "\n";
    }
    std::string shown;
    for (int row = 0; row < 25; ++row) shown += pc::screen_row_text(row) + "\n";
    EXPECT_EQ(shown, expected);
}

}  // namespace
