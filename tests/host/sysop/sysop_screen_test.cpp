// The PC's screen as the sysop's terminal shows it: glyphs and colours, only
// what changed drawn again, the cursor where the PC has it, a message on a
// terminal too small, and the choice between screen and line mode.
#include <algorithm>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "host/cp437.h"
#include "host/sysop/folded_status_row.h"
#include "host/sysop/sysop_descriptors.h"
#include "host/sysop/pc_colours.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/pipe_terminal.h"

namespace {

// Writes one cell through the BIOS, as the door would: INT 10h function 02h places the cursor, row
// in the high byte of DX and column in the low one, then function 09h writes the character and
// attribute there once. Function 09h does not advance the cursor, so the PC's cursor is left on
// this cell; a test that checks the cursor has to call set_cursor after its last put_cell.
void put_cell(int row, int column, uint8_t character, uint8_t attribute)
{
    Registers cursor;
    cursor.ax = 0x0200;
    cursor.dx = static_cast<uint16_t>(row << 8 | column);
    interrupt(0x10, cursor);
    Registers write;
    write.ax = static_cast<uint16_t>(0x0900 | character);
    write.bx = attribute;
    write.cx = 1;
    interrupt(0x10, write);
}

// Row 7, column 12 becomes DX = 0x070C.
void set_cursor(int row, int column)
{
    Registers cursor;
    cursor.ax = 0x0200;
    cursor.dx = static_cast<uint16_t>(row << 8 | column);
    interrupt(0x10, cursor);
}

// The whole terminal against the PC's screen, cell by cell.
void expect_terminal_shows_pc_screen()
{
    int mismatches = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const pc::Cell& cell = pc::screen_cell(row, column);
            PipeTerminal::Shown shown = PipeTerminal::shown(row, column);
            // Expected pairs are worked out for sixteen colours, so this check fits only a
            // terminal opened with that palette. Glyph and pair are compared, but not the blink
            // attribute.
            host::Palette palette = host::Palette::sixteen;
            short pair = host::colour_pair_of(host::look_of_attribute(cell.attribute, palette), palette);
            if (shown.glyph != static_cast<wchar_t>(host::cp437_glyph(cell.character)) || shown.pair != pair) {
                // Only the first five stale cells are named, so that a wholly wrong screen does
                // not print 2000 failures; the total is checked after the loop.
                if (++mismatches <= 5) ADD_FAILURE() << "cell " << row << "," << column << " is stale";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// One character and attribute byte as the PC holds them, and what the terminal must show for them:
// the glyph, the two curses colours behind the pair, and the exact set of blink, bold and reverse.
struct DrawnCase {
    const char* name;
    uint8_t character, attribute;
    wchar_t glyph;
    short foreground, background;
    attr_t attributes;
};

class SysopScreenCell : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(SysopScreenCell, CellsAppearInTheirGlyphsAndColours)
{
    const DrawnCase& c = GetParam();
    PipeTerminal terminal;
    put_cell(3, 0, c.character, c.attribute);
    // This comes after put_cell, which moves the PC's cursor to row 3, and before update, which
    // takes the cursor along with the cells.
    set_cursor(7, 12);
    terminal.screen().update();
    EXPECT_EQ(getcury(stdscr), 7);
    EXPECT_EQ(getcurx(stdscr), 12);
    PipeTerminal::Shown shown = PipeTerminal::shown(3, 0);
    // -2 is neither a colour nor the -1 of a default colour, so a pair that cannot be looked up
    // does not pass by chance.
    short foreground = -2, background = -2;
    pair_content(shown.pair, &foreground, &background);
    SCOPED_TRACE(testing::Message() << "character 0x" << std::hex << int(c.character));
    EXPECT_EQ(shown.glyph, c.glyph);
    EXPECT_EQ(foreground, c.foreground);
    EXPECT_EQ(background, c.background);
    // The mask drops the other bits of the attribute word, such as the colour pair, which is
    // checked by its colours above.
    EXPECT_EQ(shown.attributes & (A_BLINK | A_BOLD | A_REVERSE), c.attributes);
}

// Character and attribute are decoded apart: 0x8A on the smiley is the blink bit plus foreground
// 10, light green, so it expects COLOR_GREEN + 8 and A_BLINK, and no A_BOLD since sixteen colours
// can show brightness as a colour. Character 0x00 has no glyph and must come out as a blank that
// still carries its white background.
INSTANTIATE_TEST_SUITE_P(
    Cells, SysopScreenCell,
    ::testing::Values(
        DrawnCase{"box_corner_yellow_on_blue", 0xC9, 0x1E, L'\x2554', COLOR_YELLOW + 8, COLOR_BLUE, A_NORMAL},
        DrawnCase{"double_rule_light_cyan", 0xCD, 0x0B, L'\x2550', COLOR_CYAN + 8, COLOR_BLACK, A_NORMAL},
        DrawnCase{"dark_grey_rule", 0xC4, 0x08, L'\x2500', COLOR_BLACK + 8, COLOR_BLACK, A_NORMAL},
        DrawnCase{"a_umlaut", 0x84, 0x07, L'\xE4', COLOR_WHITE, COLOR_BLACK, A_NORMAL},
        DrawnCase{"capital_u_umlaut_on_red", 0x9A, 0x4F, L'\xDC', COLOR_WHITE + 8, COLOR_RED, A_NORMAL},
        DrawnCase{"sharp_s_green", 0xE1, 0x02, L'\xDF', COLOR_GREEN, COLOR_BLACK, A_NORMAL},
        DrawnCase{"blinking_smiley", 0x01, 0x8A, L'\x263A', COLOR_GREEN + 8, COLOR_BLACK, A_BLINK},
        DrawnCase{"nul_black_on_white", 0x00, 0x70, L' ', COLOR_BLACK, COLOR_WHITE, A_NORMAL}),
    CaseName());

TEST(SysopScreen, EveryChangeReachesTheTerminalAndNothingStaysStale)
{
    PipeTerminal terminal;
    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937 random(7);
    terminal.screen().update();
    for (int round = 0; round < 40; ++round) {
        // Every fourth round changes up to 200 cells, the others one to five, so that both a heavy
        // redraw and a tiny difference from the last drawing are tried. The same cell may be hit
        // twice; the last write counts.
        int changes = round % 4 == 0 ? 200 : 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < changes; ++i) {
            // The remainder by 0x80 keeps the blink bit clear, because the comparison below does
            // not look at blink.
            put_cell(static_cast<int>(random() % 25), static_cast<int>(random() % 80),
                     static_cast<uint8_t>(random()), static_cast<uint8_t>(random() % 0x80));
        }
        // This happens in rounds 3, 10, 17 and so on. INT 10h function 06h moves the window from
        // row 0, column 0 to row 22, column 79 (DX = 0x164F) up by one row and fills the freed row
        // with attribute 0x07. Rows 23 and 24 stay where they are.
        if (round % 7 == 3) {   // a scroll moves every cell of the window at once
            Registers scroll;
            scroll.ax = 0x0601;
            scroll.bx = 0x0700;
            scroll.cx = 0x0000;
            scroll.dx = 0x164F;
            interrupt(0x10, scroll);
        }
        int row = static_cast<int>(random() % 25), column = static_cast<int>(random() % 80);
        // The cursor is set last, since every put_cell above has moved it.
        set_cursor(row, column);
        terminal.screen().update();
        ASSERT_EQ(getcury(stdscr), row);
        ASSERT_EQ(getcurx(stdscr), column);
        expect_terminal_shows_pc_screen();
        // The comparison records failures without ending the test, so the loop stops here; later
        // rounds would only repeat the same stale cells.
        if (HasFailure()) return;
    }
}

// Joins the top rows, four at most, with a blank between them, so that a message broken over
// several rows of a narrow terminal can still be searched as one text.
std::string message_shown()
{
    std::string message;
    for (int row = 0; row < std::min(LINES, 4); ++row) message += PipeTerminal::shown_text(row) + " ";
    return message;
}

TEST(SysopScreen, TooSmallATerminalGetsAMessageUntilItIsLargeEnough)
{
    PipeTerminal terminal;
    put_cell(10, 0, 'X', 0x07);
    terminal.screen().update();

    // One row short, one column short, and short both ways: either dimension alone is enough to
    // bring up the message.
    const std::pair<int, int> too_small[] = {{23, 80}, {25, 79}, {12, 30}};
    for (auto [rows, columns] : too_small) {
        resize_term(rows, columns);
        // resize_term changes only the size curses works with. The screen learns of it through
        // KEY_RESIZE, which is queued here and read when the next line types nothing.
        ungetch(KEY_RESIZE);
        terminal.type("");
        std::string message = message_shown();
        EXPECT_NE(message.find("at least 80x24"), std::string::npos) << message;
        // The message gives the present size with columns first, so 23 rows of 80 columns read as
        // 80x23.
        EXPECT_NE(message.find(std::to_string(columns) + "x" + std::to_string(rows)), std::string::npos) << message;
        // The cell drawn before the terminal shrank must be gone, not left standing beside the
        // message.
        EXPECT_EQ(PipeTerminal::shown(10, 0).glyph, L' ');
        put_cell(10, 0, 'Y', 0x07);   // the door goes on meanwhile, unseen
        terminal.screen().update();
        EXPECT_EQ(message_shown(), message);
        EXPECT_EQ(PipeTerminal::shown(10, 0).glyph, L' ');
    }

    resize_term(25, 80);
    ungetch(KEY_RESIZE);
    terminal.type("");
    expect_terminal_shows_pc_screen();
    // The Y was written while only the message was showing, so finding it proves that the screen
    // is drawn afresh from the PC's memory and not from what was last shown.
    EXPECT_EQ(PipeTerminal::shown(10, 0).glyph, L'Y');

    resize_term(30, 100);   // larger is fine: the PC's screen at the top left
    ungetch(KEY_RESIZE);
    terminal.type("");
    expect_terminal_shows_pc_screen();
}

// Puts each byte of the text as a code page 437 character, one cell after the other. It does not
// wrap, so the text has to fit between the column and the end of the row. The default attribute is
// black on white.
void put_text(int row, int column, const char* text, uint8_t attribute = 0x70)
{
    for (int i = 0; text[i] != '\0'; ++i) put_cell(row, column + i, static_cast<uint8_t>(text[i]), attribute);
}

// Gives the terminal a new size and lets the screen react to it. The resize key must be queued
// before type, because type is what makes the screen read it.
void fit_terminal(PipeTerminal& terminal, int rows, int columns)
{
    resize_term(rows, columns);
    ungetch(KEY_RESIZE);
    terminal.type("");
}

// Fills a row from the column added to it to its end.
const char* const dots = "................................................................................";

// A status row made of up to three pieces of text, and the column where the note about the folded
// row may start. Pieces left out of a case have a null text and are skipped.
struct FoldNoteCase {
    const char* name;
    struct Text {
        int column;
        const char* text;
    } texts[3];
    int note_column;   // -1: no room for it
};

class FoldNotePlace : public ::testing::TestWithParam<FoldNoteCase> {};

TEST_P(FoldNotePlace, TheNoteTakesOnlyBlanksWithABlankEitherSide)
{
    const FoldNoteCase& c = GetParam();
    VirtualPc pc;
    for (const FoldNoteCase::Text& text : c.texts)
        if (text.text != nullptr) put_text(23, text.column, text.text);
    EXPECT_EQ(host::fold_note_column(23), c.note_column);
}

// The note is 20 characters and needs a blank on both sides, 22 in all, and it goes as far right
// as it can. On a blank row it takes 59 to 78 and leaves 79 free; with a clock at 68 it takes 47
// to 66. Dots from column 23 leave blanks in 1 to 22, just enough for column 2, while dots from 22
// leave 21 and no place. The long caller part ends at column 48, so only 19 blanks remain before
// the clock.
INSTANTIATE_TEST_SUITE_P(
    Rows, FoldNotePlace,
    ::testing::Values(
        FoldNoteCase{"blank_row", {}, 59},
        FoldNoteCase{"caller_clock_and_log_on_time",
                     {{0, "1 (Local) Lokaler Leser - Bremen"}, {68, "22:33"}, {74, "22:33"}}, 47},
        FoldNoteCase{"stretch_of_exactly_note_and_two_blanks", {{0, "x"}, {23, dots + 23}}, 2},
        FoldNoteCase{"stretch_one_short", {{0, "x"}, {22, dots + 22}}, -1},
        FoldNoteCase{"long_caller_part", {{0, "1 (38400E) Erika Mustermann-Schulze - Bremerhaven"}, {68, "22:33"}},
                     -1}),
    CaseName());

TEST(SysopScreen, TwentyFourRowsShowTheCallerWindowAndTheCallersStatusRow)
{
    PipeTerminal terminal;
    put_text(0, 0, "first row", 0x07);
    put_text(22, 0, "last row of the caller window", 0x07);
    put_text(23, 0, "1 (Local) Lokaler Leser - Bremen");
    put_text(23, 68, "22:33");
    put_text(24, 0, "01/03/27  Sec=100");
    // Row 24 of the PC does not exist on a terminal of 24 rows, so the cursor has to be held on
    // the last row there is.
    set_cursor(24, 5);
    fit_terminal(terminal, 24, 80);

    for (int row = 0; row < 23; ++row) {
        for (int column = 0; column < 80; ++column)
            ASSERT_EQ(PipeTerminal::shown(row, column).glyph,
                      static_cast<wchar_t>(host::cp437_glyph(pc::screen_cell(row, column).character)))
                << row << "," << column;
    }
    EXPECT_EQ(PipeTerminal::shown_text(23),
              "1 (Local) Lokaler Leser - Bremen               (row 25 folded away) 22:33");
    EXPECT_EQ(getcury(stdscr), 23);   // the cursor stays on the terminal

    // The text fills columns 40 to 64 and leaves gaps of 8, 3 and 7 blanks. None of them holds the
    // 22 the note needs, so the note shown before must vanish.
    put_text(23, 40, "a long city name, no room");   // the caller's row wins over the note
    terminal.screen().update();
    EXPECT_EQ(PipeTerminal::shown_text(23),
              "1 (Local) Lokaler Leser - Bremen        a long city name, no room   22:33");

    // With the 25th row back, the status row must match the PC again cell for cell and the folded
    // row must reappear.
    fit_terminal(terminal, 25, 80);
    expect_terminal_shows_pc_screen();
}

TEST(SysopScreen, LeavingShowsTheDoorsLastLine)
{
    PipeTerminal terminal;
    const char* words = "Returning to system, Please wait...";
    for (int i = 0; words[i] != '\0'; ++i) put_cell(5, i, static_cast<uint8_t>(words[i]), 0x0D);
    set_cursor(6, 0);
    terminal.screen().update();
    EXPECT_EQ(PipeTerminal::shown_text(5), words);
    terminal.screen().close();
    // Read after close, because leaving the screen writes to the terminal too.
    std::string written = terminal.written();
    size_t screen_left = written.rfind("\x1B[?1049l");   // the terminal's normal screen again
    ASSERT_NE(screen_left, std::string::npos);
    // The line has 35 characters, 36 with its newline. Finding them at the very end shows that the
    // line was written once more as plain text on the normal screen, with nothing after it.
    EXPECT_EQ(written.substr(written.size() - 36), std::string(words) + "\n");
    EXPECT_LT(screen_left, written.size() - 36);
}

struct TerminalTypeCase {
    const char* name;
    const char* type;
};

class SysopScreenNoScreen : public ::testing::TestWithParam<TerminalTypeCase> {};

// A refused open must report false and leave the screen closed. The test still closes both streams
// itself afterwards, so open_on must not have closed them.
TEST_P(SysopScreenNoScreen, TerminalsThatCannotShowAScreenLeaveTheProgramInLineMode)
{
    const TerminalTypeCase& c = GetParam();
    VirtualPc pc;
    FILE* output = std::tmpfile();
    FILE* input = std::tmpfile();
    host::SysopScreen screen;
    EXPECT_FALSE(screen.open_on(output, input, c.type)) << c.type;
    EXPECT_FALSE(screen.is_open()) << c.type;
    std::fclose(output);
    std::fclose(input);
}

// A dumb terminal is known to the terminal library but cannot place the cursor; the other name has
// no description at all. Both must be turned down in the same way.
INSTANTIATE_TEST_SUITE_P(Terminals, SysopScreenNoScreen,
                         ::testing::Values(TerminalTypeCase{"dumb", "dumb"},
                                           TerminalTypeCase{"unknown_terminal", "no-such-terminal"}),
                         CaseName());

// What each screen setting makes of what the descriptors offer: where line
// mode writes, whether it goes on through the session, where keys are read
// and the screen may be drawn.
struct ScreenModeCase {
    const char* name;
    host::ScreenSetting setting;
    host::SysopPlaces places;
    host::SysopSide expected;
};

class ScreenModeChoice : public ::testing::TestWithParam<ScreenModeCase> {};

// The fields are compared one by one so that a failure names the one that differs.
TEST_P(ScreenModeChoice, FollowsTheSettingAndWhatTheDescriptorsOffer)
{
    const ScreenModeCase& c = GetParam();
    host::SysopSide side = host::choose_sysop_side(c.setting, c.places);
    EXPECT_EQ(side.console, c.expected.console);
    EXPECT_EQ(side.transcript, c.expected.transcript);
    EXPECT_EQ(side.keys_on_stdin, c.expected.keys_on_stdin);
    EXPECT_EQ(side.screen_on_stdio, c.expected.screen_on_stdio);
    EXPECT_EQ(side.screen_on_controlling_terminal, c.expected.screen_on_controlling_terminal);
}

using host::ScreenSetting;
using host::SysopPlaces;
using host::SysopSide;
// The first number is the descriptor line mode would write to: 1 as a rule, 2 when the caller
// occupies standard output.
constexpr SysopPlaces a_terminal{1, true, true, true};
// Standard output a file or pipe, the controlling terminal the sysop's.
constexpr SysopPlaces output_elsewhere{1, true, false, true};
// A daemon's door: standard output its journal, no terminal.
constexpr SysopPlaces no_terminal{1, false, false, false};
// The caller on standard input and output (stdio), standard error the BBS's.
constexpr SysopPlaces caller_on_stdio{2, false, false, false};

// Left unset, the setting opens a screen only if standard output is a terminal, and otherwise
// gives the empty side, just as none does. With tty the controlling terminal may serve too, so
// output sent elsewhere still gets a screen; without any terminal only the console on 1 remains.
// With line there is always a transcript, on 2 if the caller has standard output, but keys are
// read only from a terminal.
INSTANTIATE_TEST_SUITE_P(
    Settings, ScreenModeChoice,
    ::testing::Values(
        ScreenModeCase{"unset_on_a_terminal", ScreenSetting::automatic, a_terminal, SysopSide{1, false, true, true, false}},
        ScreenModeCase{"unset_without_a_terminal", ScreenSetting::automatic, no_terminal, SysopSide{}},
        ScreenModeCase{"unset_with_output_elsewhere", ScreenSetting::automatic, output_elsewhere, SysopSide{}},
        ScreenModeCase{"unset_with_the_caller_on_stdio", ScreenSetting::automatic, caller_on_stdio, SysopSide{}},
        ScreenModeCase{"tty_on_a_terminal", ScreenSetting::tty, a_terminal, SysopSide{1, false, true, true, true}},
        ScreenModeCase{"tty_with_output_elsewhere", ScreenSetting::tty, output_elsewhere,
                       SysopSide{1, false, true, false, true}},
        ScreenModeCase{"tty_without_a_terminal", ScreenSetting::tty, no_terminal, SysopSide{1, false, false, false, false}},
        ScreenModeCase{"line_on_a_terminal", ScreenSetting::line, a_terminal, SysopSide{1, true, true, false, false}},
        ScreenModeCase{"line_without_a_terminal", ScreenSetting::line, no_terminal, SysopSide{1, true, false, false, false}},
        ScreenModeCase{"line_with_the_caller_on_stdio", ScreenSetting::line, caller_on_stdio,
                       SysopSide{2, true, false, false, false}},
        ScreenModeCase{"none_on_a_terminal", ScreenSetting::none, a_terminal, SysopSide{}},
        ScreenModeCase{"none_without_a_terminal", ScreenSetting::none, no_terminal, SysopSide{}}),
    CaseName());

}  // namespace
