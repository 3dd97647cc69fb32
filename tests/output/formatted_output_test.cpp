#include <gtest/gtest.h>

#include <string>

#include "door/output/formatted_output.h"
#include "door/session/door_session.h"
#include "support/case_name.h"
#include "support/uart_session.h"

namespace {

// A caller on COM1 and the local display on: what the caller gets.
struct Caller : UartSession {
    Caller()
    {
        door.local_display = 1;
        open();
        line->sent.clear();
    }
    std::string sent()
    {
        run_ms(50);
        std::string bytes = line->sent;
        line->sent.clear();
        return bytes;
    }
};

TEST(FormattedOutput, NumbersAndColumnsLineUp)
{
    Caller caller;
    put_decimal(-2147483647 - 1);
    put_decimal(0);
    EXPECT_EQ(caller.sent(), "-21474836480");
    // A table row: a name column cut or filled to 8, counts right-aligned in
    // 5, a count wider than its column shown whole.
    put_column("Ja", 8);
    put_decimal_column(42, 5);
    put_column("Vielleicht", 8);
    put_decimal_column(-7, 5);
    put_decimal_column(123456, 3);
    put_column("", 2);
    EXPECT_EQ(caller.sent(), "Ja         42Vielleic   -7123456  ");
    // The sysop sees the same row.
    EXPECT_EQ(caller.pc.row(1).substr(0, 36), "-21474836480Ja         42Vielleic   ");
}

struct PlainCase {
    const char* name;
    uint16_t caller_ansi, caller_colour;
    const char* text;
    const char* caller_gets;
};

const PlainCase plain_cases[] = {
    {"ansi_and_colour_get_it_all", 1, 1, "\x1B[1;32mHallo\x1B[0m \x1B[2J!", "\x1B[1;32mHallo\x1B[0m \x1B[2J!"},
    {"ansi_without_colour_loses_only_colours", 1, 0, "\x1B[1;32mHallo\x1B[0m \x1B[2J\x1B[5;1H!",
     "Hallo \x1B[2J\x1B[5;1H!"},
    {"no_ansi_gets_the_bare_text", 0, 0, "\x1B[1;32mHallo\x1B[0m\r\n\x1B[2J\x1B" "7!", "Hallo\r\n!"},
    // A colour flag alone (no ANSI) is no ANSI terminal.
    {"colour_without_ansi_is_bare_too", 0, 1, "\x1B[0;36mZeile\x1B[K", "Zeile"},
    {"a_sequence_cut_off_by_the_end_is_dropped", 0, 0, "ab\x1B[1;3", "ab"},
    {"a_long_text_goes_whole",
     0, 0,
     "\x1B[1mEine Zeile, die l\x84nger ist als ein St\x81" "ck, \x1B[0mdas auf einmal hinausgeht, und mehr.",
     "Eine Zeile, die l\x84nger ist als ein St\x81" "ck, das auf einmal hinausgeht, und mehr."},
};

class AnsiOrPlain : public ::testing::TestWithParam<PlainCase> {};

TEST_P(AnsiOrPlain, TheCallerGetsWhatHisTerminalTakesTheSysopEverything)
{
    const PlainCase& c = GetParam();
    Caller caller;
    door.caller_ansi = c.caller_ansi;
    door.caller_colour = c.caller_colour;
    put_ansi_or_plain("\x1B[1;33mX\x1B[0m");
    caller.sent();
    // The local screen ran the colour whatever the caller takes.
    EXPECT_EQ(caller.pc.character(1, 1), 'X');
    EXPECT_EQ(caller.pc.attribute(1, 1), 14);
    put_ansi_or_plain(c.text);
    EXPECT_EQ(caller.sent(), c.caller_gets);
}

INSTANTIATE_TEST_SUITE_P(Terminals, AnsiOrPlain, ::testing::ValuesIn(plain_cases), CaseName());

}  // namespace
