// What a caller on a UART line sees of the kit's output, input, file display
// and door closing.
#include <gtest/gtest.h>

#include <algorithm>

#include "door/input/key_input.h"
#include "door/output/file_display.h"
#include "door/output/output.h"
#include "door/session/heartbeat.h"
#include "door/time/time_of_day.h"
#include "door/session/close_door.h"
#include "support/case_name.h"
#include "support/uart_session.h"

namespace {

// The work buffer is allocated and hooked into the shared door state before open() runs, and
// adjust goes to the UartSession constructor, so a test's port settings are handed over before the
// line opens.
struct CallerSession : UartSession {
    explicit CallerSession(const std::function<void(pc::ComPortConfig&)>& adjust = {}) : UartSession(1, adjust)
    {
        door.work_buffer = static_cast<uint8_t*>(allocate_memory(2048));
        open();
    }
};

struct TerminalCase {
    const char* name;
    uint16_t colour, ansi;
    std::string clear, yellow, grey_on_black;
};

// The ANSI flag alone decides how the screen is cleared: the first two rows differ only in it and
// go from a form feed to ESC[2J, while the last two share it and share the sequence.
const TerminalCase terminal_cases[] = {
    {"plain_terminal", 0, 0, "\f", "", ""},
    {"ansi_without_colour", 0, 1, "\x1B[2J", "", ""},
    {"ansi_in_colour", 1, 1, "\x1B[2J", "\x1B[1;33m", "\x1B[0;30;47m"},
};

class CallerSideTerminals : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(CallerSideTerminals, ColourAndClearScreenReachOnlyTerminalsThatTakeThem)
{
    const TerminalCase& c = GetParam();
    CallerSession session;
    door.caller_colour = c.colour;
    door.caller_ansi = c.ansi;
    clear_screen();
    session.run_ms(5);
    EXPECT_EQ(session.line->sent, c.clear);
    // Emptied after every check, so that each comparison sees the output of one call only.
    session.line->sent.clear();
    set_colour(14);
    session.run_ms(5);
    EXPECT_EQ(session.line->sent, c.yellow);
    session.line->sent.clear();
    // Colour 16 lies past the ordinary 0 to 15 and has a sequence of its own: reset, black
    // foreground, white background.
    set_colour(16);
    session.run_ms(5);
    EXPECT_EQ(session.line->sent, c.grey_on_black);
    close_line();
}

INSTANTIATE_TEST_SUITE_P(Terminals, CallerSideTerminals, ::testing::ValuesIn(terminal_cases), CaseName());

struct TypedCase {
    const char* name;
    std::string typed;
    std::vector<uint16_t> keys;
};

// The explicit lengths keep the leading NUL, which would otherwise end the string at once. The
// second literal is split because \x0EA would be read as one hex escape.
const TypedCase typed_cases[] = {
    {"nul_and_a_letter", std::string("\0H", 2), {0, 13}},
    {"nul_and_a_control_byte_then_more", std::string("\0\x0E\x0E" "A", 4), {0, 0, 0, 13}},
    {"a_letter_without_nul", "A", {0x41}},
};

class CallerSideNul : public ::testing::TestWithParam<TypedCase> {};

TEST_P(CallerSideNul, ANulAndTheByteAfterItReadAsEnter)
{
    const TypedCase& c = GetParam();
    CallerSession session;
    session.line->type(c.typed);
    session.run_ms(5);
    std::vector<uint16_t> keys;
    // One poll per expected entry, so the zeros count too: after NUL, 0Eh, 0Eh, 'A' the first
    // three polls give 0 and only the fourth gives 13.
    for (size_t i = 0; i < c.keys.size(); ++i) keys.push_back(poll_key());
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(door.key_source, 2);
    close_line();
}

INSTANTIATE_TEST_SUITE_P(Typed, CallerSideNul, ::testing::ValuesIn(typed_cases), CaseName());

std::string numbered_lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(CallerSide, TheMorePromptWaitsForTheCallersAnswer)
{
    CallerSession session;
    session.pc.write_file("TEXT.TXT", numbered_lines(30));
    // The answer has to be scripted beforehand, since show_file returns only when the whole
    // display is over.
    session.line->reply("(NS)nonstop? ", "\r");
    EXPECT_EQ(show_file("TEXT.TXT"), 0);
    session.run_ms(5);
    const std::string& sent = session.line->sent;
    size_t prompt = sent.find("More: ");
    ASSERT_NE(prompt, std::string::npos);
    EXPECT_LT(sent.find("line 23\r\n"), prompt);
    EXPECT_GT(sent.find("line 24\r\n"), prompt);
    EXPECT_NE(sent.find("line 30\r\n"), std::string::npos);
    EXPECT_EQ(sent.find("More: ", prompt + 1), std::string::npos);
    close_line();
}

TEST(CallerSide, CtrlKStopsADisplayAndDropsWhatWasQueued)
{
    // 2400 bit/s: the text outruns the line, so most of it sits in the queue.
    CallerSession session([](pc::ComPortConfig& port) { port.paced = true; port.speed = 2400; });
    door.screen_length = 0;
    session.pc.write_file("LONG.TXT", numbered_lines(900));
    session.line->reply("line 3\r\n", "\x0B");
    EXPECT_EQ(show_file("LONG.TXT"), 0);
    EXPECT_EQ(door.display_abort, 0);
    // Checked before the clock is run any further, so an empty queue here means it was dropped,
    // not sent.
    EXPECT_EQ(door.tx_count, 0);
    session.run_ms(100);
    EXPECT_EQ(session.line->sent.find("line 900"), std::string::npos);
    EXPECT_LT(session.line->sent.size(), 200u);   // not the queue: only what the UART held
    close_line();
}

TEST(CallerSide, TheExitLineGoesToALiveCallerInColour)
{
    CallerSession session;
    door.caller_colour = 1;
    close_door();
    EXPECT_EQ(session.line->sent, "\r\n\x1B[1;35mReturning to system, Please wait...      \r\n");
    EXPECT_TRUE(session.line->dtr);   // the caller stays connected for the BBS
}

TEST(CallerSide, AfterCarrierLossNothingMoreIsSentButTheModemGoesOffHook)
{
    CallerSession session;
    door.offhook_after_carrier_loss = 1;
    session.line->dcd = false;
    // The loss is set by hand, as already noticed, so close_door is tested without the detection
    // that leads up to it.
    door.caller_line_lost = 1;
    door.session_ended = 1;
    close_door();
    EXPECT_EQ(door.exit_reason, 1);
    // The whole output is compared, so the off-hook command must be the only thing sent, with no
    // exit line before it.
    EXPECT_EQ(session.line->sent, "ATH1\r");
    EXPECT_EQ(session.line->dtr_drops, 1);
}

struct SessionEndCase {
    const char* name;
    bool silent;
    uint8_t reason;
    const char* line;
};

const SessionEndCase session_end_cases[] = {
    {"keyboard_timeout", true, 2, "\r\n\aAutomatic disconnect, Keyboard Timeout!"},
    {"time_expired", false, 4, "\r\n\a Returning to system, time Expired!"},
};

class CallerSideSessionEnd : public ::testing::TestWithParam<SessionEndCase> {};

TEST_P(CallerSideSessionEnd, InactivityAndTheTimeLimitEndARemoteSessionWithTheirLine)
{
    const SessionEndCase& c = GetParam();
    CallerSession session;
    set_inactivity_limits(2, 6);
    // 60 minutes keep the time limit out of the silent run, which lasts at most 8; 1 minute lets
    // it strike while the typing caller stays active.
    door.minutes_left = c.silent ? 60 : 1;
    format_clock(door.door_start_text);
    // The 480 one-second steps reach past the 6-minute disconnect. A session that never ends still
    // leaves the loop and then fails on the exit reason.
    for (int second = 0; second < 8 * 60 && !door.session_ended; ++second) {
        if (!c.silent) session.line->type("k");   // a caller who keeps typing
        session.run_ms(1000);
        while (poll_key()) {}
    }
    EXPECT_EQ(door.exit_reason, c.reason);
    if (c.silent) {
        // Warnings at minutes 2 to 5 and the disconnect at 6.
        EXPECT_EQ(std::count(session.line->sent.begin(), session.line->sent.end(), '\a'), 5);
    }
    session.line->sent.clear();
    close_door();
    // The expected line starts with its own CR LF, so two of them go out before the text.
    EXPECT_EQ(session.line->sent, std::string("\r\n") + c.line);
}

INSTANTIATE_TEST_SUITE_P(Limits, CallerSideSessionEnd, ::testing::ValuesIn(session_end_cases), CaseName());

TEST(CallerSide, NoFloodOfCallerBytesBecomesASysopKey)
{
    CallerSession session;
    std::string flood = std::string("\0;\0D\x1B[11~\x1BOP", 12);   // F1 and F10 lookalikes
    // A fixed seed gives the same 5000 bytes on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245 + 12345;
        flood += static_cast<char>(seed >> 16);
    }
    session.line->type(flood);
    // Runs until both the line and the receive ring are empty; the cap on polls keeps a stalled
    // receiver from hanging the test.
    for (int polls = 0; polls < 200000 && (!session.line->incoming.empty() || bytes_waiting()); ++polls) {
        uint16_t key = poll_key();
        ASSERT_LT(key, 256);   // a character, never an extended key word
        ASSERT_LE(door.rx_count, 128);   // never beyond the ring
    }
    EXPECT_EQ(door.session_ended, 0);
    EXPECT_EQ(door.status_page, 1);
    session.line->type("x");   // ends a pause the flood may have left
    session.run_ms(5);
    session.line->sent.clear();
    send_string("still here");
    session.run_ms(5);
    EXPECT_EQ(session.line->sent, "still here");
    close_line();
}

}  // namespace
