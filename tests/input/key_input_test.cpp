#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/input/key_input.h"
#include "door/session/door_session.h"
#include "door/session/heartbeat.h"
#include "pc/machine.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/uart_session.h"
#include "support/virtual_pc.h"

namespace {

TEST(PollKey, TakesAnOrdinaryLocalKeyAndRestartsTheInactivityCount)
{
    VirtualPc pc;
    open_local_session();
    door.idle_seconds = 40;
    door.idle_minutes = 3;
    pc::push_key(0x1E41);
    EXPECT_EQ(poll_key(), 0x41);
    EXPECT_EQ(door.key_source, 1);
    EXPECT_EQ(door.last_local_key, 0x41);
    EXPECT_EQ(door.local_key_extended, 0);
    EXPECT_EQ(door.idle_seconds, 0);
    EXPECT_EQ(door.idle_minutes, 0);
}

TEST(PollKey, PassesOnAnExtendedKeyTheSysopDidNotTake)
{
    VirtualPc pc;
    open_local_session();
    pc::push_key(KEY_F1);
    EXPECT_EQ(poll_key(), KEY_F1);
    EXPECT_EQ(door.key_source, 1);
    EXPECT_EQ(door.local_key_extended, 1);
    EXPECT_EQ(door.last_local_key, KEY_F1);
    // The flag stays until the next look at the keyboard, whatever else is
    // polled meanwhile.
    EXPECT_EQ(poll_caller_key(), 0);
    EXPECT_EQ(door.local_key_extended, 1);
    EXPECT_EQ(poll_key(), 0);
    EXPECT_EQ(door.local_key_extended, 0);
}

TEST(PollKey, IdleKeyboardGivesNothingAndLeavesTheCountsRunning)
{
    VirtualPc pc;
    open_local_session();
    door.idle_seconds = 12;
    EXPECT_EQ(poll_key(), 0);
    EXPECT_EQ(door.key_source, 0);
    EXPECT_EQ(door.last_local_key, 0);
    EXPECT_GE(door.idle_seconds, 12);
}

TEST(KeyIs, ConsumesTheKeyWhateverItWas)
{
    VirtualPc pc;
    open_local_session();
    pc::push_key(0x61);
    pc::push_key(0x0B);
    EXPECT_EQ(key_is(11), 0);
    EXPECT_EQ(pc::keys_waiting(), 1u);
    EXPECT_EQ(key_is(11), 1);
    pc::push_key(KEY_ENTER);
    EXPECT_EQ(enter_pressed(), 1);
}

TEST(WaitKey, ReturnsTheFirstKeyOrOneOnceTheSessionEnded)
{
    VirtualPc pc;
    open_local_session();
    pc::push_key(0x33);
    EXPECT_EQ(wait_key(), 0x33);
    pc::at_time(pc::now_us() + 5000000, [] { door.session_ended = 1; });
    EXPECT_EQ(wait_key(), 1);
}

TEST(SetInactivityLimits, KeepsTheLowBytesAndRestartsTheCounts)
{
    VirtualPc pc;
    door.idle_minutes = 4;
    set_inactivity_limits(258, 6);
    EXPECT_EQ(door.idle_warn_minute, 2);
    EXPECT_EQ(door.idle_limit_minute, 6);
    EXPECT_EQ(door.idle_minutes, 0);
}

}  // namespace

namespace {

// A NUL from the caller and the byte after it make one key, read as Enter;
// 0x0E after the NUL does not complete it yet.
struct CallerBytesCase {
    const char* name;
    std::string bytes;
    std::vector<uint16_t> keys;
};

const CallerBytesCase caller_bytes_cases[] = {
    {"nul_and_a_letter", std::string("\0H", 2), {0, 13}},
    {"nul_and_0x0E_then_more", std::string("\0\x0E\x0E" "A", 4), {0, 0, 0, 13}},
    {"a_letter_without_nul", "A", {0x41}},
};

class PollCallerKey : public ::testing::TestWithParam<CallerBytesCase> {};

TEST_P(PollCallerKey, ReadsANulAndItsSecondByteAsEnter)
{
    const CallerBytesCase& c = GetParam();
    UartSession session;
    session.open();
    session.line->type(c.bytes);
    session.run_ms(20);
    std::vector<uint16_t> keys;
    for (size_t i = 0; i < c.bytes.size(); ++i) keys.push_back(poll_key());
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(door.key_source, 2);
    EXPECT_EQ(poll_caller_key(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bytes, PollCallerKey, ::testing::ValuesIn(caller_bytes_cases), CaseName());

TEST(PollKey, SysopKeyIsTakenAndTheSamePollReadsTheCaller)
{
    UartSession session;
    door.local_display = 1;
    session.open();
    session.line->type("c");
    session.run_ms(20);
    const uint16_t alt_h = 0x2300;
    pc::push_key(alt_h);
    EXPECT_EQ(poll_key(), 'c');
    EXPECT_EQ(door.key_source, 2);
    EXPECT_EQ(door.local_key_extended, 0);
    EXPECT_EQ(door.last_local_key, 0);
    EXPECT_EQ(pc::keys_waiting(), 0u);
}

TEST(PollKey, LocalKeyComesFirstAndLeavesTheCallerWaiting)
{
    UartSession session;
    session.open();
    session.line->type("c");
    session.run_ms(20);
    pc::push_key(0x1E41);
    EXPECT_EQ(poll_key(), 0x41);
    EXPECT_EQ(door.key_source, 1);
    EXPECT_EQ(poll_key(), 'c');
    EXPECT_EQ(door.key_source, 2);
}

}  // namespace
