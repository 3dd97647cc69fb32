#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "door/input/line_input.h"
#include "door/session/door_session.h"
#include "pc/machine.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/uart_session.h"
#include "support/virtual_pc.h"

namespace {

struct TypedLine {
    const char* name;
    std::vector<uint16_t> keys;
    uint16_t maximum;
    uint8_t echo_char;
    std::string stored;
    std::string shown;   // the start of row 1
};

void PrintTo(const TypedLine& c, std::ostream* out) { *out << c.name; }

const uint16_t bs = KEY_BACKSPACE, enter = KEY_ENTER;

class InputLine : public testing::TestWithParam<TypedLine> {};

TEST_P(InputLine, StoresAndEchoesWhatWasTyped)
{
    VirtualPc pc;
    open_local_session();
    for (uint16_t key : GetParam().keys) pc::push_key(key);
    door.echo_char = GetParam().echo_char;
    char buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    input_line(buffer, GetParam().maximum);
    EXPECT_EQ(std::string(buffer), GetParam().stored);
    EXPECT_EQ(pc.row(1).substr(0, GetParam().shown.size()), GetParam().shown);
    EXPECT_EQ(pc::keys_waiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputLine,
    testing::Values(
        TypedLine{"plain", {'a', 'b', 'c', enter}, 10, 0, "abc", "abc "},
        TypedLine{"full_line_drops_the_rest", {'1', '2', '3', enter}, 2, 0, "12", "12 "},
        TypedLine{"backspace", {'a', 'b', bs, 'c', enter}, 10, 0, "ac", "ac "},
        TypedLine{"delete_and_backspace_on_empty_line", {bs, 127, 'a', enter}, 10, 0, "a", "a "},
        TypedLine{"control_keys_ignored", {'a', KEY_ESCAPE, KEY_CTRL_K, 'b', enter}, 10, 0, "ab", "ab "},
        TypedLine{"f1_ends_the_line", {'a', 'b', KEY_F1}, 10, 0, "ab", "ab "},
        TypedLine{"code_page_letters", {0x81, 0x94, enter}, 10, 0, "\x81\x94", "\x81\x94 "},
        TypedLine{"hidden_input", {'a', 'b', 'c', enter}, 10, '*', "abc", "*** "}), CaseName());

TEST(InputLineBell, SoundsLocallyUnlessMuted)
{
    VirtualPc pc;
    open_local_session();
    char buffer[3];
    for (uint16_t muted : {0, 1}) {
        door.bell_muted = muted;
        unsigned before = pc::speaker_starts();
        for (uint16_t key : std::initializer_list<uint16_t>{'1', '2', '3', enter}) pc::push_key(key);
        input_line(buffer, 2);
        EXPECT_EQ(pc::speaker_starts() - before, muted ? 0u : 1u) << "muted " << muted;
    }
}

// A caller who pastes a long line: every key past the full line rings the
// bell, the caller's byte as always and the sysop's speaker, but the sysop's
// tone must not hold the caller's next key for its length.
TEST(InputLineBell, KeysPastAFullLineAreNotHeldByTheSysopsTone)
{
    UartSession session;
    door.local_display = 1;
    session.open();
    session.line->type("12" + std::string(40, 'x') + "\r");
    session.line->sent.clear();
    char buffer[3];
    uint64_t start = pc::now_us();
    input_line(buffer, 2);
    uint64_t took_us = pc::now_us() - start;

    EXPECT_EQ(std::string(buffer), "12");
    session.run_ms(20);
    EXPECT_EQ(session.line->sent, "12" + std::string(40, '\a'));
    EXPECT_EQ(pc::speaker_starts(), 1u);
    // The whole line on the virtual clock: less than one BIOS bell's 100 ms,
    // where waiting out each tone took 40 of them.
    EXPECT_LT(took_us, 100000u);
    // The tone ends by itself.
    session.run_ms(500);
    EXPECT_FALSE(pc::speaker_on());
}

TEST(InputLineEnded, ReturnsAnEmptyLineWithoutPolling)
{
    VirtualPc pc;
    open_local_session();
    door.session_ended = 1;
    pc::push_key('a');
    char buffer[8] = "old";
    input_line(buffer, 7);
    EXPECT_EQ(std::string(buffer), "");
    EXPECT_EQ(pc::keys_waiting(), 1u);
}

TEST(ReadCommandLine, UpperCasesOnlyPlainLetters)
{
    VirtualPc pc;
    open_local_session();
    for (uint16_t key : std::initializer_list<uint16_t>{'h', 'i', 0x81, '7', enter}) pc::push_key(key);
    read_command_line();
    EXPECT_EQ(std::string(door.command_line), "HI\x81" "7");
}

TEST(StackedCommands, AreTakenOneTokenAtATime)
{
    VirtualPc pc;
    open_local_session();
    type_keys("5 ns;w\r");
    read_command_line();
    EXPECT_EQ(std::string(door.command_line), "5 NS;W");
    for (const char* token : {"5", "NS", "W"}) {
        EXPECT_EQ(next_stacked_command(), 1);
        EXPECT_EQ(std::string(door.stacked_param), token);
        EXPECT_EQ(door.command_line[0], 1);
    }
    EXPECT_EQ(next_stacked_command(), 0);
    EXPECT_EQ(std::string(door.stacked_param), "");
    EXPECT_EQ(door.command_line[0], 0);
    EXPECT_EQ(door.stack_tokenising, 0);
    EXPECT_EQ(next_stacked_command(), 0);
}

TEST(StackedCommands, LineOfDelimitersHasNoToken)
{
    VirtualPc pc;
    open_local_session();
    type_keys(" ;; ; \r");
    read_command_line();
    EXPECT_EQ(next_stacked_command(), 0);
    EXPECT_EQ(door.command_line[0], 0);
}

TEST(StackedCommands, NewLineRestartsTheScan)
{
    VirtualPc pc;
    open_local_session();
    type_keys("a b\r;cd\r");
    read_command_line();
    EXPECT_EQ(next_stacked_command(), 1);
    read_command_line();
    EXPECT_EQ(next_stacked_command(), 1);
    EXPECT_EQ(std::string(door.stacked_param), "CD");
}

TEST(ReadCommandLineErased, RemovesTheTypedTextAndTheExtraCharacters)
{
    VirtualPc pc;
    open_local_session();
    type_keys("Q? \rab\r");
    char prompt[4];
    input_line(prompt, 3);
    read_command_line_erased(3);
    EXPECT_EQ(std::string(door.command_line), "AB");
    EXPECT_EQ(pc.row(1).substr(0, 6), "      ");
    EXPECT_EQ(pc.cursor_column(), 1);
}

}  // namespace

namespace {

TEST(InputLineCaller, TheCallerHearsTheBellEvenWhenMutedLocallyAndNoEmptyBackspace)
{
    UartSession session;
    door.local_display = 1;
    session.open();
    session.line->sent.clear();
    door.bell_muted = 1;
    session.line->type("\b123\r");
    char buffer[3];
    input_line(buffer, 2);
    session.run_ms(20);
    EXPECT_EQ(std::string(buffer), "12");
    EXPECT_EQ(session.line->sent, "12\a");
}

}  // namespace
