/*
 * Calls the output primitives with different settings in door and compares what reaches the local
 * console, the screen and the caller's line. The first half runs in a local session and reads the
 * console bytes and screen cells. The second half puts a caller on a UART line and reads what was
 * sent there. The switches are set just before the calls they affect, and the recorded bytes are
 * cleared where earlier output would spoil an exact comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/session/door_session.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/uart_session.h"
#include "support/virtual_pc.h"

namespace {

struct ColourCase {
    const char* name;
    uint16_t caller_colour;
    uint16_t local_display;
    int16_t requested;
    // What local_attribute() reports afterwards: the requested number itself where the colour is
    // accepted, otherwise 7.
    int16_t attribute;
    const char* console;
};

const ColourCase colour_cases[] = {
    {"yellow", 1, 1, 14, 14, "\x1B[1;33m"},
    {"blue", 1, 1, 1, 1, "\x1B[34;40m"},
    {"colour_0_resets", 1, 1, 0, 0, "\x1B[0m"},
    {"colour_16_black_on_grey", 1, 1, 16, 16, "\x1B[0;30;47m"},
    {"colour_17_is_light_grey", 1, 1, 17, 7, "\x1B[0;37m"},
    {"a_negative_colour_is_light_grey", 1, 1, -1, 7, "\x1B[0;37m"},
    {"colour_200_is_light_grey", 1, 1, 200, 7, "\x1B[0;37m"},
    // No colour at the caller's end: light grey, locally whatever the
    // display toggle says.
    {"no_caller_colour_local_display_on", 0, 1, 14, 7, "\x1B[0;37m"},
    {"no_caller_colour_local_display_off", 0, 0, 14, 7, "\x1B[0;37m"},
    // Colour with the local display off: nothing locally.
    {"local_display_off", 1, 0, 12, 12, ""},
};

class SetColour : public ::testing::TestWithParam<ColourCase> {};

// What the local console path receives also tells what went to a caller
// with colour, since both come from one put_ansi_text.
TEST_P(SetColour, PicksTheSequenceAndTheLocalAttribute)
{
    const ColourCase& c = GetParam();
    VirtualPc pc;
    open_local_session();
    SCOPED_TRACE(testing::Message() << "colour " << c.requested << ", caller colour " << c.caller_colour
                                    << ", local display " << c.local_display);
    door.caller_colour = c.caller_colour;
    door.local_display = c.local_display;
    // Drops anything recorded so far, so that the comparison covers set_colour alone.
    clear_console_output();
    set_colour(c.requested);
    EXPECT_EQ(local_attribute(), c.attribute);
    EXPECT_EQ(console_output(), c.console);
}

INSTANTIATE_TEST_SUITE_P(Colours, SetColour, ::testing::ValuesIn(colour_cases), CaseName());

// Positions count from 1, row first. They are signed so that negative values can be tried, and an
// empty sequence means that nothing may be sent.
struct CursorCase {
    const char* name;
    int16_t row, column;
    const char* sequence;
};

// Row 25 and column 80 are still accepted although the local window ends at row 23. A position
// outside is dropped whole, not moved to the nearest edge.
const CursorCase cursor_cases[] = {
    {"bottom_right_corner", 25, 80, "\x1B[25;80H"},
    {"inside", 3, 10, "\x1B[3;10H"},
    {"top_left_corner", 1, 1, "\x1B[1;1H"},
    {"row_26_below_the_screen", 26, 1, ""},
    {"column_81_past_the_edge", 1, 81, ""},
    {"row_0", 0, 5, ""},
    {"a_negative_column", 5, -2, ""},
};

class MoveCursorTo : public ::testing::TestWithParam<CursorCase> {};

TEST_P(MoveCursorTo, SendsThePositionOnlyInsideTheScreen)
{
    const CursorCase& c = GetParam();
    VirtualPc pc;
    open_local_session();
    door.caller_ansi = 1;
    SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.column);
    clear_console_output();
    move_cursor(c.row, c.column);
    EXPECT_EQ(console_output(), c.sequence);
}

INSTANTIATE_TEST_SUITE_P(Positions, MoveCursorTo, ::testing::ValuesIn(cursor_cases), CaseName());

// Without caller_ansi the two clearing calls must stay silent as well, since a plain terminal
// would show the sequences as text.
TEST(MoveCursor, SendsNothingWithoutAnsi)
{
    VirtualPc pc;
    open_local_session();
    door.caller_ansi = 0;
    clear_console_output();
    move_cursor(3, 10);
    clear_to_eol();
    clear_line(4);
    EXPECT_EQ(console_output(), "");
}

TEST(ClearLine, PositionsAtColumnOneAndClearsToTheEnd)
{
    VirtualPc pc;
    open_local_session();
    door.caller_ansi = 1;
    clear_line(4);
    // The log is not cleared in this test, so the exact match also needs opening the session to
    // leave it empty.
    EXPECT_EQ(console_output(), "\x1B[4;1H\x1B[K");
}

TEST(ClearScreen, AlwaysClearsTheLocalScreenTheAnsiWay)
{
    VirtualPc pc;
    open_local_session();
    put_text("hello");
    door.local_display = 0;
    clear_screen();
    // The earlier "hello" is absent because put_text does not go through the console path. The
    // clear arrives even with local_display at 0; only the ended session below suppresses it.
    EXPECT_EQ(console_output(), "\x1B[2J");
    EXPECT_EQ(pc.row(1), std::string(80, ' '));

    clear_console_output();
    door.session_ended = 1;
    clear_screen();
    EXPECT_EQ(console_output(), "");
}

// The value 2 is nonzero and still hides the text, so the switch must be compared with 1 and not
// tested for truth.
TEST(PutText, OnlyTheValueOneSwitchesTheLocalDisplayOn)
{
    VirtualPc pc;
    open_local_session();
    door.local_display = 2;
    put_text("hidden");
    put_ansi_text("hidden");
    put_char('h');
    EXPECT_EQ(pc.row(1), std::string(80, ' '));
    EXPECT_EQ(console_output(), "");
    door.local_display = 1;
    put_text("ab");
    put_char('c');
    put_local_text("d");
    EXPECT_EQ(pc.row(1).substr(0, 5), "abcd ");
}

TEST(EraseBack, RubsOutCharactersAndNothingForNoCount)
{
    VirtualPc pc;
    open_local_session();
    put_text("abcd");
    erase_back(0);
    erase_back(-3);
    EXPECT_EQ(pc.row(1).substr(0, 5), "abcd ");
    EXPECT_EQ(pc.cursor_column(), 5);
    erase_back(2);
    // Two characters are blanked and the cursor moves back from column 5 to column 3, so new text
    // would follow "ab" directly.
    EXPECT_EQ(pc.row(1).substr(0, 5), "ab   ");
    EXPECT_EQ(pc.cursor_column(), 3);
}

}  // namespace

namespace {

// The same primitives with a caller on a UART line.
struct CallerOutput : UartSession {
    CallerOutput()
    {
        door.local_display = 1;
        open();
        // Discards what opening the session sent, so that tests see only their own output.
        line->sent.clear();
    }
    // Runs the line for 50 ms so that bytes still on their way are counted, then empties the
    // record. Each call thus returns what was sent since the one before.
    std::string sent()
    {
        run_ms(50);
        std::string bytes = line->sent;
        line->sent.clear();
        return bytes;
    }
};

TEST(CallerOutput, ColourReachesOnlyACallerWhoTakesIt)
{
    CallerOutput caller;
    door.caller_colour = 1;
    set_colour(16);
    EXPECT_EQ(caller.sent(), "\x1B[0;30;47m");
    set_colour(17);
    EXPECT_EQ(caller.sent(), "\x1B[0;37m");
    door.caller_colour = 0;
    set_colour(14);
    EXPECT_EQ(caller.sent(), "");
}

TEST(CallerOutput, PlainTerminalIsClearedWithAFormFeed)
{
    CallerOutput caller;
    clear_screen();
    // The form feed is expected before caller_ansi is set, so this also relies on the session
    // opening with it off.
    EXPECT_EQ(caller.sent(), "\f");
    door.caller_ansi = 1;
    clear_screen();
    move_cursor(25, 80);
    EXPECT_EQ(caller.sent(), "\x1B[2J\x1B[25;80H");
}

// Once caller_line_lost is set, the two text calls and the newline send nothing to the caller,
// while put_char still does. The first text is written with local_display at 2, so "ab" goes to
// the caller but is missing from the screen.
TEST(CallerOutput, LostLineStopsTextsButNotSingleBytes)
{
    CallerOutput caller;
    door.local_display = 2;
    put_text("ab");
    EXPECT_EQ(caller.sent(), "ab");
    door.caller_line_lost = 1;
    door.local_display = 1;
    put_text("cd");
    put_ansi_text("ef");
    put_newline();
    put_char('g');
    EXPECT_EQ(caller.sent(), "g");
    // The sysop still sees all of it.
    EXPECT_EQ(caller.pc.row(1).substr(0, 5), "cdef ");
    // The newline withheld from the caller still took effect locally, which is why 'g' stands on
    // row 2.
    EXPECT_EQ(caller.pc.row(2).substr(0, 2), "g ");
}

}  // namespace
