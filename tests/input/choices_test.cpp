/*
 * Puts questions to a caller on a simulated line and checks both what ask_key and ask_number
 * return and what the caller sees. A Caller opens the session first, and the typing is queued
 * before the question, because the call holds the test until it is answered or the session ends.
 * Only then does sent() collect the output for comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "door/input/choices.h"
#include "door/session/door_session.h"
#include "pc/machine.h"
#include "support/case_name.h"
#include "support/uart_session.h"

namespace {

struct Caller : UartSession {
    Caller()
    {
        open();
        // Drops what opening the session sent, so that the first sent() begins with the question.
        line->sent.clear();
    }
    std::string sent()
    {
        // Lets the machine run on so that output still under way reaches the line before it is
        // read.
        run_ms(50);
        std::string bytes = line->sent;
        line->sent.clear();
        return bytes;
    }
};

struct KeyCase {
    const char* name;
    const char* typed;
    const char* keys;
    char chosen;
    const char* echo;   // what follows the question
    size_t left;        // bytes of the typing still queued
};

// In the first row x, Enter and 5 are not in the set, q is taken as its Q, and the 1 stays queued
// for the next question.
const KeyCase key_cases[] = {
    {"other_keys_and_enter_are_ignored", "x\r5q1", "1234Q", 'Q', "Q\r\n", 1},
    {"a_digit", "3", "1234Q", '3', "3\r\n", 0},
    {"enter_when_it_is_in_the_set", "a\r", "JN\r", '\r', "\r\n", 0},
};

class AskKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AskKey, WaitsForAKeyOfTheSetAndEchoesIt)
{
    const KeyCase& c = GetParam();
    Caller caller;
    caller.line->type(c.typed);
    EXPECT_EQ(ask_key("Deine Wahl? ", c.keys), c.chosen);
    EXPECT_EQ(caller.sent(), std::string("Deine Wahl? ") + c.echo);
    EXPECT_EQ(caller.received().size(), c.left);
}

INSTANTIATE_TEST_SUITE_P(Keys, AskKey, ::testing::ValuesIn(key_cases), CaseName());

TEST(AskKeyEnd, GivesNothingOnceTheSessionHasEnded)
{
    Caller caller;
    caller.line->type("x");
    // The x is not in the set, so the call is still waiting when the session ends a second later.
    pc::at_time(pc::now_us() + 1000000, [] { door.session_ended = 1; });
    EXPECT_EQ(ask_key("Wahl? ", "AB"), 0);
}

struct NumberCase {
    const char* name;
    const char* typed;
    int32_t low, high;
    uint16_t answered;
    int32_t value;       // -99 when left as it was
    int reprompts;
};

// Cut to 32 bits, 99999999999 would be 1215752191 and pass as in range, so it has to be refused
// before any narrowing. Blanks around 10 are accepted, but 5x is asked again.
const NumberCase number_cases[] = {
    {"in_range_at_once", "7\r", 1, 10, 1, 7, 0},
    {"no_number_and_out_of_range_are_asked_again", "abc\r0\r11\r 10 \r", 1, 10, 1, 10, 3},
    {"enter_is_no_answer", "\r", 1, 10, 0, -99, 0},
    {"a_negative_range", "-6\r-5\r", -5, 5, 1, -5, 1},
    {"past_32_bits_is_out_of_range", "99999999999\r2147483647\r", 0, 2147483647, 1, 2147483647, 1},
    {"digits_then_letters_are_no_number", "5x\r\r", 1, 10, 0, -99, 1},
};

class AskNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(AskNumber, AsksUntilTheNumberIsInRangeOrNoneIsGiven)
{
    const NumberCase& c = GetParam();
    Caller caller;
    set_number_range_text("Bitte eine Zahl von %1 bis %2!");
    caller.line->type(c.typed);
    // Lies outside every range in the table, so an untouched value can be told from an answer.
    int32_t value = -99;
    EXPECT_EQ(ask_number("Wie viele? ", c.low, c.high, value), c.answered);
    EXPECT_EQ(value, c.value);
    std::string reprompt =
        "\r\nBitte eine Zahl von " + std::to_string(c.low) + " bis " + std::to_string(c.high) + "!\r\n";
    std::string sent = caller.sent();
    int count = 0;
    for (size_t at = 0; (at = sent.find(reprompt, at)) != std::string::npos; at += reprompt.size()) ++count;
    EXPECT_EQ(count, c.reprompts) << sent;
    // Each asking shows the question afresh.
    size_t questions = 0;
    for (size_t at = 0; (at = sent.find("Wie viele? ", at)) != std::string::npos; ++at) ++questions;
    EXPECT_EQ(questions, static_cast<size_t>(c.reprompts + 1));
}

INSTANTIATE_TEST_SUITE_P(Answers, AskNumber, ::testing::ValuesIn(number_cases), CaseName());

TEST(AskNumberText, TheKitsOwnReprompt)
{
    Caller caller;
    // 12 is above 4 and brings the reprompt; the bare Enter then ends the asking with 0.
    caller.line->type("12\r\r");
    int32_t value = 0;
    EXPECT_EQ(ask_number("Wert? ", 1, 4, value), 0);
    EXPECT_NE(caller.sent().find("12\r\nPlease enter a number from 1 to 4.\r\nWert? "), std::string::npos);
}

}  // namespace
