#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/hw/pc_clock.h"
#include "pc/hw/idle.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/virtual_pc.h"

namespace {

TEST(DosMemory, AllocationIsRefusedPastTheLimit)
{
    VirtualPc machine([](pc::Config& config) { config.memory_limit = 1000; });
    void* first = allocate_memory(600);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(allocate_memory(401), nullptr);
    void* second = allocate_memory(400);
    EXPECT_NE(second, nullptr);
    release_memory(first);
    EXPECT_NE(allocate_memory(600), nullptr);

    pc::set_memory_limit(10);   // from now on only ten more bytes
    EXPECT_EQ(allocate_memory(11), nullptr);
    EXPECT_NE(allocate_memory(10), nullptr);
    EXPECT_EQ(allocate_memory(1), nullptr);
}

std::vector<int> calls;
void routine_one() { calls.push_back(1); }
void routine_two() { calls.push_back(2); }

TEST(Runtime, ExitRoutinesRunInReverseOrderOnce)
{
    VirtualPc machine;
    calls.clear();
    EXPECT_EQ(register_exit_routine(routine_one), 0);
    EXPECT_EQ(register_exit_routine(routine_two), 0);
    pc::run_exit_routines();
    pc::run_exit_routines();
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
}

TEST(Runtime, EnvironmentComesFromTheConfiguration)
{
    VirtualPc machine([](pc::Config& config) { config.environment["COMSPEC"] = "C:\\COMMAND.COM"; });
    ASSERT_NE(get_environment("COMSPEC"), nullptr);
    EXPECT_STREQ(get_environment("comspec"), "C:\\COMMAND.COM");
    EXPECT_EQ(get_environment("PROMPT"), nullptr);
}

TEST(Runtime, RunProgramGoesToTheHostWithItsHostPath)
{
    VirtualPc machine;
    machine.write_file("dos/command.com", "");
    machine.host().program_status = 7;
    const uint16_t parameters[7] = {};   // the door's environment, no tail
    Registers r;
    r.ax = 0x4B00;
    r.set_ds_dx(far_pointer("C:\\DOS\\COMMAND.COM"));
    r.set_es_bx(far_pointer(parameters));
    interrupt(0x21, r);
    EXPECT_FALSE(r.carry);
    ASSERT_EQ(machine.host().programs_run.size(), 1u);
    EXPECT_EQ(machine.host().programs_run[0], machine.path("dos/command.com").string());
    r.ax = 0x4D00;
    interrupt(0x21, r);
    EXPECT_EQ(r.al(), 7);

    machine.host().program_status = -1;   // it cannot start
    r.ax = 0x4B00;
    r.set_ds_dx(far_pointer("/bin/sh"));
    r.set_es_bx(far_pointer(parameters));
    interrupt(0x21, r);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(machine.host().programs_run.back(), "/bin/sh");

    // Without its parameter block DOS starts nothing.
    r = Registers{};
    r.ax = 0x4B00;
    r.set_ds_dx(far_pointer("/bin/sh"));
    interrupt(0x21, r);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 11);
    EXPECT_EQ(machine.host().programs_run.size(), 2u);
}

TEST(DosClock, DateAndTimeRunFromTheVirtualStart)
{
    VirtualPc machine([](pc::Config& config) {
        config.start_year = 1999;
        config.start_month = 12;
        config.start_day = 31;
        config.start_hour = 23;
        config.start_minute = 59;
        config.start_second = 58;
    });
    delay_ms(2500);
    Registers r;
    r.ax = 0x2A00;
    interrupt(0x21, r);
    EXPECT_EQ(r.cx, 2000);
    EXPECT_EQ(r.dh(), 1);
    EXPECT_EQ(r.dl(), 1);
    EXPECT_EQ(r.al(), 6);   // a Saturday
    r.ax = 0x2C00;
    interrupt(0x21, r);
    EXPECT_EQ(r.ch(), 0);
    EXPECT_EQ(r.cl(), 0);
    EXPECT_EQ(r.dh(), 0);
    EXPECT_GE(r.dl(), 50);
}

TEST(VirtualClock, DelaysAndIdleKeyWaitsJumpToTheNextEvent)
{
    VirtualPc machine;
    delay_ms(1500);
    EXPECT_GE(pc::now_us(), 1500000u);
    EXPECT_LT(pc::now_us(), 1510000u);

    uint64_t key_at = pc::now_us() + 30000000;
    pc::at_time(key_at, [] { pc::push_key(0x1E61); });
    Registers r;
    r.ax = 0x0000;   // waits for the key
    interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x1E61);
    EXPECT_GE(pc::now_us(), key_at);
    EXPECT_LT(pc::now_us(), key_at + 1000);
}

TEST(Keyboard, CheckLeavesTheKeyAndReadTakesIt)
{
    VirtualPc machine;
    Registers r;
    r.ax = 0x0100;
    interrupt(0x16, r);
    EXPECT_TRUE(r.zero);
    pc::push_key(0x3B00);
    pc::push_key(0x1C0D);
    r.ax = 0x0100;
    interrupt(0x16, r);
    EXPECT_FALSE(r.zero);
    EXPECT_EQ(r.ax, 0x3B00);
    EXPECT_EQ(pc::keys_waiting(), 2u);
    r.ax = 0x0000;
    interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x3B00);
    EXPECT_EQ(pc::keys_waiting(), 1u);
}

int breaks = 0;
void count_break(Registers&) { ++breaks; }

TEST(CtrlBreak, PostedBreakInvokesVector23AtTheNextEntry)
{
    VirtualPc machine;
    breaks = 0;
    set_vector(0x23, count_break, InterruptKind::SOFTWARE);
    pc::post_ctrl_break();
    EXPECT_EQ(breaks, 0);
    disable_interrupts();   // Ctrl-Break does not wait for the flag
    EXPECT_EQ(breaks, 1);
    enable_interrupts();
    EXPECT_EQ(breaks, 1);
}

// On the real clock a posted break is looked for at the clock's moments and
// after every wait, not at each entry: a busy door still gets it within a
// moment's entries, an idle one at its first entry after the wait. Each case
// starts right after a wait and its first entry, so neither finds the other's
// way open by chance.
struct RealClockBreakCase {
    const char* name;
    bool waits;
};

const RealClockBreakCase real_clock_break_cases[] = {{"busy", false}, {"after_a_wait", true}};

class CtrlBreakOnTheRealClock : public testing::TestWithParam<RealClockBreakCase> {};

TEST_P(CtrlBreakOnTheRealClock, IsServedSoonAfterItIsPosted)
{
    VirtualPc machine([](pc::Config& config) { config.virtual_clock = false; });
    breaks = 0;
    set_vector(0x23, count_break, InterruptKind::SOFTWARE);
    pc::idle::wait_for_event(pc::now_us());
    out_byte(0x2E0, 0);   // nobody's port: work, so no quiet time piles up and the PC never waits
    pc::post_ctrl_break();
    unsigned entries = 0;
    if (GetParam().waits) {
        pc::idle::wait_for_event(pc::now_us());
        out_byte(0x2E0, 0);
        entries = 1;
    } else {
        while (breaks == 0 && entries < 2 * pc::clock::entries_per_moment) {
            out_byte(0x2E0, 0);
            ++entries;
        }
    }
    EXPECT_EQ(breaks, 1);
    EXPECT_LE(entries, pc::clock::entries_per_moment);
}

INSTANTIATE_TEST_SUITE_P(Doors, CtrlBreakOnTheRealClock, ::testing::ValuesIn(real_clock_break_cases), CaseName());

TEST(Speaker, ChannelTwoAndPort61DriveIt)
{
    VirtualPc machine;
    out_byte(0x43, 0xB6);
    out_byte(0x42, 0x90);
    out_byte(0x42, 0x01);
    EXPECT_FALSE(pc::speaker_on());
    out_byte(0x61, static_cast<uint8_t>(in_byte(0x61) | 0x03));
    EXPECT_TRUE(pc::speaker_on());
    EXPECT_EQ(in_byte(0x61) & 0x03, 0x03);
    out_byte(0x61, static_cast<uint8_t>(in_byte(0x61) & 0xFC));
    EXPECT_FALSE(pc::speaker_on());
    EXPECT_EQ(pc::speaker_starts(), 1u);
    EXPECT_EQ(machine.host().speaker_events, (std::vector<uint32_t>{1193182 / 0x190, 0}));
}

}  // namespace
