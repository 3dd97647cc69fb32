#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "door/input/prompts.h"
#include "door/output/local_screen.h"
#include "door/session/door_session.h"
#include "pc/machine.h"
#include "support/local_session.h"
#include "support/uart_session.h"
#include "support/virtual_pc.h"

namespace {

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class PressEnter : public testing::TestWithParam<uint16_t> {};

TEST_P(PressEnter, WaitsForEnterAloneAndErasesItself)
{
    const uint16_t ansi = GetParam();
    VirtualPc pc;
    open_local_session();
    door.caller_ansi = ansi;
    for (uint16_t key : {uint16_t{'Y'}, uint16_t{' '}, uint16_t{KEY_ESCAPE}, uint16_t{KEY_CTRL_K}, uint16_t{KEY_ENTER},
                         uint16_t{'z'}}) {
        pc::push_key(key);
    }
    press_enter();
    EXPECT_EQ(pc::keys_waiting(), 1u);
    // The built-in prompt has 28 characters: 29 steps blank it and the cell
    // after it.
    const std::string prompt = " Press (Enter) to continue: ";
    ASSERT_EQ(prompt.size(), 28u);
    EXPECT_EQ(console_output(), prompt + repeated(ansi ? " \x1B[2D" : " \b\b", 29));
    EXPECT_EQ(pc.row(1), std::string(80, ' '));
    EXPECT_EQ(pc.cursor_column(), 1);
}

INSTANTIATE_TEST_SUITE_P(CallerAnsiOffAndOn, PressEnter, testing::Values(0, 1));

TEST(PressEnter, PollsOnceWhenTheSessionHasEnded)
{
    VirtualPc pc;
    open_local_session();
    door.session_ended = 1;
    pc::push_key('a');
    pc::push_key('b');
    press_enter();
    EXPECT_EQ(pc::keys_waiting(), 1u);
    EXPECT_EQ(pc.row(1), std::string(80, ' '));
}

struct YesNoCase {
    uint16_t default_yes;
    std::string default_text;
};

void PrintTo(const YesNoCase& c, std::ostream* out) { *out << c.default_text; }

class AskYesNo : public testing::TestWithParam<YesNoCase> {};

TEST_P(AskYesNo, ShowsTheQuestionYellowAndTheDefaultLightGreen)
{
    const YesNoCase& c = GetParam();
    VirtualPc pc;
    open_local_session();
    door.caller_colour = 1;
    type_keys("j\r");
    ask_yes_no("Q? ", c.default_yes);
    EXPECT_EQ(pc.row(1).substr(0, 3 + c.default_text.size() + 1), "Q? " + c.default_text + "j");
    EXPECT_EQ(pc.attribute(1, 1), 14);
    EXPECT_EQ(pc.attribute(1, 4), 10);
    EXPECT_EQ(std::string(door.command_line), "J");
    EXPECT_EQ(console_output(), "\x1B[1;33m\x1B[1;32m\x1B[0;37m");
}

INSTANTIATE_TEST_SUITE_P(Defaults, AskYesNo, testing::Values(YesNoCase{0, "(Enter=no) "}, YesNoCase{5, "(Enter=yes) "}));

TEST(ShowQuestion, AnAttributeBeyondTheColourNumbersComesBackAsLightGrey)
{
    VirtualPc pc;
    open_local_session();
    door.caller_colour = 1;
    set_local_attribute(0x1F);
    show_question("A", "B");
    EXPECT_EQ(local_attribute(), 7);
    EXPECT_EQ(console_output().substr(console_output().size() - 7), "\x1B[0;37m");
}

TEST(AskWithDefault, AddsTheNoneTextAfterTheDefault)
{
    VirtualPc pc;
    open_local_session();
    type_keys("\r\r");
    ask_with_default("Name ", "[x] ");
    EXPECT_EQ(console_output().substr(console_output().size() - 14), "(Enter=none)? ");
    ask_optional("Wer ");
    EXPECT_EQ(pc.row(1).substr(0, 18), "Name [x] (Enter=no");
}

TEST(ReadAnswer, ThrowsAwayAnAnswerEndedByAFunctionKey)
{
    VirtualPc pc;
    open_local_session();
    pc::push_key('a');
    pc::push_key('b');
    pc::push_key(KEY_F1);
    type_keys("c\r");
    read_answer();
    EXPECT_EQ(std::string(door.command_line), "C");
    // The discarded attempt stays on the screen.
    EXPECT_EQ(pc.row(1).substr(0, 4), "abc ");
}

TEST(ReadAnswer, StopsAskingOnceTheSessionHasEnded)
{
    VirtualPc pc;
    open_local_session();
    // The session ends in the very poll that reads the function key.
    pc::push_key(KEY_F1);
    pc::at_time(pc::now_us(), [] { door.session_ended = 1; });
    read_answer();
    EXPECT_EQ(std::string(door.command_line), "");
}

}  // namespace

namespace {

TEST(PressEnterCaller, EnterFromTheCallerEndsIt)
{
    UartSession session;
    session.open();
    session.line->type("y\rz");
    session.run_ms(20);
    // Were the caller's Enter not taken, the session's end would stop the
    // wait and the z would be gone too.
    pc::at_time(pc::now_us() + 30000000, [] { door.session_ended = 1; });
    press_enter();
    EXPECT_EQ(door.session_ended, 0);
    EXPECT_EQ(session.received(), "z");
}

}  // namespace
