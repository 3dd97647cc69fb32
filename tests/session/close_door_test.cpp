#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/catalogue.h"
#include "app/reading_room.h"
#include "door/session/close_door.h"
#include "door/session/door_session.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/uart_session.h"
#include "support/tolvar_run.h"
#include "support/virtual_pc.h"

namespace {

const std::string normal_exit = "Returning to system, Please wait...      \r\n";

TEST(CloseDoor, AfterEShowsTheExitLineAndGivesTheHooksBack)
{
    VirtualPc pc;
    InterruptVector video = get_vector(0x10), ctrl_break = get_vector(0x23), timer = get_vector(0x08);
    door.drop_is_text = 1;
    catalogue.count = 0;
    open_local_session();
    type_keys("\rE\r");
    run_reading_room();
    clear_console_output();
    close_door();
    EXPECT_EQ(console_output(), normal_exit);
    EXPECT_EQ(door.exit_reason, 0);
    EXPECT_EQ(door.exit_text_to_caller, 1);
    EXPECT_EQ(get_vector(0x10), video);
    EXPECT_EQ(get_vector(0x23), ctrl_break);
    EXPECT_EQ(get_vector(0x08), timer);
    EXPECT_EQ(door.vectors_hooked, 0);
}

TEST(CloseDoor, ColourCallerGetsTheExitColourFirst)
{
    VirtualPc pc;
    door.drop_is_text = 1;
    door.caller_colour = 1;
    open_local_session();
    close_door();
    EXPECT_EQ(console_output(), "\x1B[1;35m" + normal_exit);
}

struct LostLine {
    const char* name;
    uint16_t tx_blocked;
    uint8_t reason_before;
    uint8_t reason_after;
    std::string exit_line;
};

void PrintTo(const LostLine& c, std::ostream* out) { *out << c.name; }

class CloseDoorLostLine : public testing::TestWithParam<LostLine> {};

// A lost line shows the exit line to the sysop alone, even with the local
// display switched off.
TEST_P(CloseDoorLostLine, ShowsTheExitLineLocallyOnly)
{
    const LostLine& c = GetParam();
    VirtualPc pc;
    door.drop_is_text = 1;
    open_local_session();
    door.caller_line_lost = 1;
    door.local_display = 0;
    door.tx_blocked = c.tx_blocked;
    door.tx_count = 17;
    door.exit_reason = c.reason_before;
    door.session_ended = 1;
    close_door();
    EXPECT_EQ(console_output(), c.exit_line);
    EXPECT_EQ(door.exit_reason, c.reason_after);
    EXPECT_EQ(door.exit_text_to_caller, 0);
    EXPECT_EQ(door.local_display, c.tx_blocked ? 0 : 1);
    EXPECT_EQ(door.tx_count, c.tx_blocked ? 0 : 17);
    EXPECT_EQ(door.session_ended, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CloseDoorLostLine,
    testing::Values(LostLine{"carrier_lost", 0, 2, 1, "\r\n\aCARRIER LOST!!"},
                    LostLine{"sending_stuck_keeps_its_reason", 1, 2, 2, "\r\n\aAutomatic disconnect, Keyboard Timeout!"}), CaseName());

}  // namespace

namespace {

TEST(CloseDoorLiveLine, TheCallerGetsTheExitLineInItsColour)
{
    UartSession session;
    door.drop_is_text = 1;
    door.local_display = 1;
    door.caller_colour = 1;
    session.open();
    session.line->sent.clear();
    close_door();
    EXPECT_EQ(session.line->sent, "\r\n\x1B[1;35m" + normal_exit);
    // The caller stays connected for the BBS.
    EXPECT_TRUE(session.line->dtr);
}

TEST(CloseDoorLiveLine, KeyboardTimeoutIsToldToTheCaller)
{
    UartSession session;
    door.drop_is_text = 1;
    session.open();
    session.line->sent.clear();
    door.exit_reason = 2;
    door.session_ended = 1;
    close_door();
    EXPECT_EQ(session.line->sent, "\r\n\r\n\aAutomatic disconnect, Keyboard Timeout!");
    EXPECT_EQ(door.session_ended, 1);
}

}  // namespace

namespace {

TEST(WholeProgram, LeavingWithEShowsTheExitLineAndEndsWithStatusZero)
{
    VirtualPc pc;
    const std::string dorinfo = "BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n 0\r\nLOKAL\r\nLESER\r\nORT\r\n3\r\n100\r\n60\r\n";
    pc.write_file("DORINFO1.DEF", dorinfo);
    pc.write_file("TOLVAR.KFG", "A.TXT\r\nErster Text\r\n");
    pc.write_file("A.TXT", "Inhalt\r\n");
    type_when_shown("<ENTER> zum Weitermachen", "\r");
    type_when_shown("[E]nde : ", "1\r");
    type_when_shown("<ENTER> zum Weitermachen", "\r");
    type_when_shown("[E]nde : ", "e\r");
    EXPECT_EQ(run_tolvar({"DORINFO1.DEF", "TOLVAR.KFG"}), 0);
    EXPECT_EQ(typing_steps_left(), 0u);
    EXPECT_EQ(pc.host().console.find("Returning to system"), std::string::npos);
    pc::run_exit_routines();
    EXPECT_NE(pc.host().console.find("Inhalt\r\n"), std::string::npos);
    EXPECT_NE(pc.host().console.find(normal_exit), std::string::npos);
    EXPECT_EQ(door.vectors_hooked, 0);
    // A text drop file is the BBS's own: nothing goes back into it.
    EXPECT_EQ(pc.read_file("DORINFO1.DEF"), dorinfo);
}

}  // namespace

namespace {

std::string display_text(size_t count)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += static_cast<char>('A' + i % 26);
    return bytes;
}

enum EndedBy { CALLER_LEFT, KEYBOARD_TIMEOUT, SYSOP, TIME_USED_UP };

// The session ends as each cause ends it: the flags its setter leaves, and
// for the time limit a clock that keeps ending it at every poll.
void end_session(EndedBy cause)
{
    if (cause == CALLER_LEFT) return;
    door.session_ended = 1;
    if (cause == KEYBOARD_TIMEOUT) {
        door.exit_reason = 2;
        door.keyboard_timed_out = 1;
    } else if (cause == SYSOP) {
        door.exit_reason = 3;
    } else {
        door.exit_reason = 4;
        door.minutes_left = -10;
    }
}

// The caller's line at `speed` bit/s, or unpaced for 0.
std::function<void(pc::ComPortConfig&)> at_speed(uint32_t speed)
{
    return [speed](pc::ComPortConfig& port) {
        port.paced = speed != 0;
        if (speed) port.speed = speed;
    };
}

struct QueuedAtClosing {
    const char* name;
    EndedBy cause;
    uint32_t speed;   // 0: unpaced
    size_t queued = 1500;   // 2040: the exit line reaches the ring's last slot
};

void PrintTo(const QueuedAtClosing& c, std::ostream* out) { *out << c.name; }

class CloseDoorQueuedOutput : public testing::TestWithParam<QueuedAtClosing> {};

// Closing waits until the caller has every byte a display left queued, and
// the exit line after it, whatever ended the session.
TEST_P(CloseDoorQueuedOutput, TheCallerGetsEverythingAndTheExitLine)
{
    const QueuedAtClosing& c = GetParam();
    UartSession session(1, at_speed(c.speed));
    door.drop_is_text = 1;
    door.caller_colour = 1;
    session.open();
    session.line->sent.clear();
    const std::string display = display_text(c.queued);
    send_string(display.c_str());
    end_session(c.cause);
    const std::string exit_line = door.exit_texts[door.exit_reason];
    close_door();
    session.run_ms(20);   // the last byte leaves the shift register
    EXPECT_EQ(session.line->sent, display + "\r\n\x1B[1;35m" + exit_line);
    EXPECT_EQ(door.vectors_hooked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, CloseDoorQueuedOutput,
    testing::Values(QueuedAtClosing{"caller_left_2400", CALLER_LEFT, 2400},
                    QueuedAtClosing{"inactivity_2400", KEYBOARD_TIMEOUT, 2400},
                    QueuedAtClosing{"sysop_2400", SYSOP, 2400},
                    QueuedAtClosing{"time_2400", TIME_USED_UP, 2400},
                    QueuedAtClosing{"time_9600", TIME_USED_UP, 9600},
                    QueuedAtClosing{"inactivity_9600", KEYBOARD_TIMEOUT, 9600},
                    QueuedAtClosing{"time_unpaced", TIME_USED_UP, 0},
                    QueuedAtClosing{"inactivity_unpaced", KEYBOARD_TIMEOUT, 0},
                    QueuedAtClosing{"time_at_the_rings_end_2400", TIME_USED_UP, 2400, 2040},
                    QueuedAtClosing{"sysop_at_the_rings_end_9600", SYSOP, 9600, 2040}),
    CaseName());

TEST(CloseDoorMidDisplay, TimeRunningOutStillBringsTheExitLine)
{
    // A text longer than the queue: the display stops where the time ran
    // out, and the exit line follows what had been queued.
    UartSession session(1, [](pc::ComPortConfig& port) { port.speed = 2400; port.paced = true; });
    door.drop_is_text = 1;
    session.open();
    session.line->sent.clear();
    const std::string display = display_text(6000);
    pc::at_time(pc::now_us() + 2000000, [] { door.minutes_left = -10; });
    send_string(display.c_str());
    EXPECT_EQ(door.session_ended, 1);
    EXPECT_EQ(door.exit_reason, 4);
    close_door();
    session.run_ms(20);
    const std::string exit_line = std::string("\r\n") + door.exit_texts[4];
    const std::string& sent = session.line->sent;
    ASSERT_GT(sent.size(), exit_line.size());
    std::string shown = sent.substr(0, sent.size() - exit_line.size());
    EXPECT_EQ(sent.substr(shown.size()), exit_line);
    EXPECT_EQ(display.compare(0, shown.size(), shown), 0) << shown;
    EXPECT_LT(shown.size(), display.size());
}

// What ends a session in the middle of a text, each the way it really
// comes: the clock, the sysop's key, Ctrl-Break, the caller hanging up.
enum MidTextEnd { TIME_RUNS_OUT, SYSOP_F8, CTRL_BREAK, CARRIER_DROPS };

struct EndedMidText {
    const char* name;
    MidTextEnd end;
    uint32_t speed;   // 0: unpaced
};

void PrintTo(const EndedMidText& c, std::ostream* out) { *out << c.name; }

class CloseDoorAfterATextCut : public testing::TestWithParam<EndedMidText> {};

// The reading room still calls its Enter prompt after a text the session's
// end cut short; the caller must get nothing of it: what the text had
// queued, then the exit line (or, with the line gone, nothing more).
TEST_P(CloseDoorAfterATextCut, TheExitLineFollowsTheTextWithNoPromptBetween)
{
    const EndedMidText& c = GetParam();
    UartSession session(1, at_speed(c.speed));
    door.drop_is_text = 1;
    door.caller_colour = 1;
    door.caller_ansi = 1;
    door.screen_length = 0;
    door.local_display = 1;
    door.work_buffer = static_cast<uint8_t*>(allocate_memory(2048));
    std::string text;
    for (int line = 0; line < 2000; ++line) text += std::string(78, '-') + "\r\n";
    session.pc.write_file("LANG.TXT", text);
    catalogue.count = 1;
    std::snprintf(catalogue.paths[0], CATALOGUE_TEXT_SIZE, "LANG.TXT");
    session.open();
    session.line->sent.clear();
    pc::at_time(pc::now_us() + 300000, [&] {
        if (c.end == TIME_RUNS_OUT) door.minutes_left = -10;
        if (c.end == SYSOP_F8) pc::push_key(0x4200);
        if (c.end == CTRL_BREAK) pc::post_ctrl_break();
        if (c.end == CARRIER_DROPS) session.line->dcd = false;
    });
    show_text(0);
    ASSERT_EQ(door.session_ended, 1);
    close_door();
    session.run_ms(20);   // the last byte leaves the shift register

    const std::string head = "\x1B[2J\x1B[0m\r\n";
    const std::string closing = c.end == CARRIER_DROPS ? "" : "\r\n\x1B[1;35m" + std::string(door.exit_texts[door.exit_reason]);
    const std::string& sent = session.line->sent;
    ASSERT_GE(sent.size(), head.size() + closing.size()) << sent;
    EXPECT_EQ(sent.substr(0, head.size()), head);
    EXPECT_EQ(sent.substr(sent.size() - closing.size()), closing);
    std::string shown = sent.substr(head.size(), sent.size() - head.size() - closing.size());
    EXPECT_LT(shown.size(), text.size());
    // What came between the text and the exit line, if anything did.
    EXPECT_EQ(text.compare(0, shown.size(), shown), 0) << shown.substr(shown.size() - std::min<size_t>(shown.size(), 80));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CloseDoorAfterATextCut,
    testing::Values(EndedMidText{"time_2400", TIME_RUNS_OUT, 2400}, EndedMidText{"sysop_9600", SYSOP_F8, 9600},
                    EndedMidText{"time_38400", TIME_RUNS_OUT, 38400},
                    EndedMidText{"ctrl_break_38400", CTRL_BREAK, 38400},
                    EndedMidText{"sysop_115200", SYSOP_F8, 115200}, EndedMidText{"time_unpaced", TIME_RUNS_OUT, 0},
                    EndedMidText{"ctrl_break_unpaced", CTRL_BREAK, 0},
                    EndedMidText{"carrier_2400", CARRIER_DROPS, 2400},
                    EndedMidText{"carrier_unpaced", CARRIER_DROPS, 0}),
    CaseName());

enum Hold { XOFF, CTS_LOW };

struct HeldAtClosing {
    const char* name;
    EndedBy cause;
    Hold hold;
    bool resumes;          // the caller ends the hold after 2 s
    bool gets_exit_line;   // a modem that keeps CTS low takes nothing more
    uint64_t within_us;    // closing's length on the virtual clock
    size_t queued = 1500;  // what the display left queued behind the hold
};

void PrintTo(const HeldAtClosing& c, std::ostream* out) { *out << c.name; }

class CloseDoorHeldOutput : public testing::TestWithParam<HeldAtClosing> {};

// A silent caller who holds output back (Ctrl-S, or a modem with CTS low)
// keeps the node only for a short grace; output the caller lets go within it
// goes out whole.
TEST_P(CloseDoorHeldOutput, WaitsBrieflyThenDropsIt)
{
    const HeldAtClosing& c = GetParam();
    UartSession session(1, [](pc::ComPortConfig& port) { port.speed = 2400; port.paced = true; });
    door.drop_is_text = 1;
    session.open();
    if (c.hold == XOFF) session.line->type("\x13");
    else session.line->cts = false;
    session.run_ms(20);
    ASSERT_TRUE(c.hold == CTS_LOW || door.xoff_paused == 1);
    session.line->sent.clear();
    const std::string display = display_text(c.queued);
    send_string(display.c_str());
    end_session(c.cause);
    const std::string exit_line = std::string("\r\n") + door.exit_texts[door.exit_reason];
    if (c.resumes) {
        pc::at_time(pc::now_us() + 2000000, [&] {
            if (c.hold == XOFF) session.line->type("x");
            else session.line->cts = true;
        });
    }
    uint64_t start = pc::now_us();
    close_door();
    session.run_ms(20);
    EXPECT_EQ(session.line->sent, (c.resumes ? display : std::string()) + (c.gets_exit_line ? exit_line : ""));
    // The drain's own bound would be minutes here.
    EXPECT_LT(pc::now_us() - start, c.within_us);
    EXPECT_EQ(door.vectors_hooked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Callers, CloseDoorHeldOutput,
    // The grace is 5 s; the exit line then takes 0.2 s at 2400 bit/s and
    // the display 6.3 s. An exit line CTS still holds back after the grace
    // is dropped with the rest: its drain would take 12.4 s more.
    testing::Values(HeldAtClosing{"paused_silent_caller_dropped", KEYBOARD_TIMEOUT, XOFF, false, true, 6000000},
                    HeldAtClosing{"paused_time_used_up_dropped", TIME_USED_UP, XOFF, false, true, 6000000},
                    HeldAtClosing{"paused_resumed_within_the_grace", KEYBOARD_TIMEOUT, XOFF, true, true, 9000000},
                    // Nothing queued: the pause holds the exit line itself.
                    HeldAtClosing{"paused_nothing_queued_gets_the_exit_line", KEYBOARD_TIMEOUT, XOFF, false, true, 6000000, 0},
                    HeldAtClosing{"paused_nothing_queued_time_used_up", TIME_USED_UP, XOFF, false, true, 6000000, 0},
                    HeldAtClosing{"paused_nothing_queued_resumed", KEYBOARD_TIMEOUT, XOFF, true, true, 3000000, 0},
                    HeldAtClosing{"cts_low_time_used_up_dropped", TIME_USED_UP, CTS_LOW, false, false, 6000000},
                    HeldAtClosing{"cts_low_nothing_queued", KEYBOARD_TIMEOUT, CTS_LOW, false, false, 6000000, 0},
                    HeldAtClosing{"cts_rising_within_the_grace", TIME_USED_UP, CTS_LOW, true, true, 9000000}),
    CaseName());

}  // namespace

namespace {

struct StalledAtClosing {
    const char* name;
    EndedBy cause;
    uint64_t within_us;   // closing's length on the virtual clock
};

void PrintTo(const StalledAtClosing& c, std::ostream* out) { *out << c.name; }

class CloseDoorStalledLine : public testing::TestWithParam<StalledAtClosing> {};

// The caller stops reading in the middle of a text and stays connected: the
// connection fills, CTS drops, and the UART's FIFO and shift register keep
// the bytes the line refused, so its holding register never empties again.
// Closing still ends, and the caller is still connected when it does: the
// hang-up long after is only there so that a closing which never ends fails
// instead of spinning.
TEST_P(CloseDoorStalledLine, EndsWithinItsBoundWhileTheLineTakesNothing)
{
    const StalledAtClosing& c = GetParam();
    UartSession session(1, at_speed(2400));
    door.drop_is_text = 1;
    session.open();
    session.line->sent.clear();
    const std::string display = display_text(1500);
    send_string(display.c_str());
    session.run_ms(500);
    session.line->cts = false;
    session.run_ms(100);
    const size_t taken = session.line->sent.size();
    ASSERT_GT(taken, 0u);
    ASSERT_LT(taken, display.size());
    end_session(c.cause);
    uint64_t start = pc::now_us();
    pc::at_time(start + 900'000'000, [&] { session.line->dcd = false; });
    close_door();
    EXPECT_LT(pc::now_us() - start, c.within_us);
    EXPECT_EQ(door.caller_line_lost, 0);
    EXPECT_EQ(session.line->sent, display.substr(0, taken));
    EXPECT_EQ(door.vectors_hooked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CloseDoorStalledLine,
    // A silent caller's hold gets 5 s; the sysop's end waits out the drain's
    // bound, five passes of a step for every byte queued: 5 x 1400 x 55 ms,
    // then the same for the exit line.
    testing::Values(StalledAtClosing{"inactivity", KEYBOARD_TIMEOUT, 6'000'000},
                    StalledAtClosing{"time_used_up", TIME_USED_UP, 6'000'000},
                    StalledAtClosing{"sysop", SYSOP, 420'000'000}),
    CaseName());

}  // namespace

namespace {

// As it comes on a real line: the caller stops reading and the line takes
// nothing more while the UART still holds a byte it refused; the inactivity
// watch warns with its bell and ends the session at its limit; closing runs.
// A bell written behind the refused byte would fill the holding register
// that closing's drain waits to see empty.
TEST(CloseDoorStalledLine, TheInactivityDisconnectOfACallerWhoStoppedReadingEnds)
{
    UartSession session(1, at_speed(2400));
    door.drop_is_text = 1;
    session.open();
    door.idle_warn_minute = 1;
    door.idle_limit_minute = 2;
    session.line->sent.clear();
    send_string("x");
    session.line->cts = false;   // before the byte has left the shift register
    for (int second = 0; second < 200 && door.session_ended == 0; ++second) session.run_ms(1000);
    ASSERT_EQ(door.exit_reason, 2);
    uint64_t start = pc::now_us();
    pc::at_time(start + 900'000'000, [&] { session.line->dcd = false; });
    close_door();
    EXPECT_LT(pc::now_us() - start, 6'000'000u);
    EXPECT_EQ(door.caller_line_lost, 0);
    EXPECT_EQ(session.line->sent, "");
    EXPECT_EQ(door.vectors_hooked, 0);
}

}  // namespace
