// On the real clock the PC's waits last their time while anyone can be on
// the other end of a line; once every caller's connection is gone for good
// they pass at once, the PC's clock still moving on by what they skipped.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "pc/pc.h"
#include "support/case_name.h"
#include "support/scripted_line.h"
#include "support/virtual_pc.h"

namespace {

// Counts the times the PC handed the CPU back to wait (and returns at once,
// so a wait that is not skipped spins on the real clock to its end).
class WaitCountingHost : public RecordingHost {
public:
    void wait_until(uint64_t) override { ++waits; }
    int waits = 0;
};

struct Lines {
    std::shared_ptr<ScriptedLine> com1, com2;
};

struct HurryCase {
    const char* name;
    Lines (*lines)();
    bool skips;
};

Lines none() { return {}; }

Lines one_gone()
{
    auto line = std::make_shared<ScriptedLine>();
    line->dcd = line->dsr = false;
    line->gone = true;
    return {line, nullptr};
}

// A modem's carrier that dropped may come back: the modem keeps its timing.
Lines modem_without_carrier()
{
    auto line = std::make_shared<ScriptedLine>();
    line->dcd = false;
    return {line, nullptr};
}

Lines one_gone_one_connected()
{
    Lines lines = one_gone();
    lines.com2 = std::make_shared<ScriptedLine>();
    return lines;
}

Lines both_gone() { return {one_gone().com1, one_gone().com1}; }

void PrintTo(const HurryCase& c, std::ostream* out) { *out << c.name; }

const HurryCase hurry_cases[] = {
    {"no_line", none, false},
    {"connected", [] { return Lines{std::make_shared<ScriptedLine>(), nullptr}; }, false},
    {"modem_without_carrier", modem_without_carrier, false},
    {"one_of_two_gone", one_gone_one_connected, false},
    {"gone", one_gone, true},
    {"both_gone", both_gone, true},
};

class RealClockWaits : public testing::TestWithParam<HurryCase> {};

TEST_P(RealClockWaits, PassAtOnceOnlyWhenEveryLineIsGoneForGood)
{
    const HurryCase& c = GetParam();
    auto host = std::make_shared<WaitCountingHost>();
    Lines lines = c.lines();
    VirtualPc machine([&](pc::Config& config) {
        config.virtual_clock = false;
        config.host = host;
        config.com[0].line = lines.com1;
        config.com[1].line = lines.com2;
    });
    // Long enough that a wait the host had to sleep (or spin) through would
    // show, short enough for a test that fails.
    constexpr uint16_t wait_ms = 300;
    uint64_t before = pc::now_us();
    delay_ms(wait_ms);
    EXPECT_GE(pc::now_us() - before, wait_ms * 1000u);
    if (c.skips) EXPECT_EQ(host->waits, 0);
    else EXPECT_GT(host->waits, 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, RealClockWaits, testing::ValuesIn(hurry_cases), CaseName());

// A program the sysop runs from the shell has the terminal: the PC's waits
// beside it keep their time even with the caller gone.
TEST(RealClockWaits, KeepTheirTimeWhileASysopProgramRuns)
{
    auto host = std::make_shared<WaitCountingHost>();
    host->program_runs_us = 100000;
    VirtualPc machine([&](pc::Config& config) {
        config.virtual_clock = false;
        config.host = host;
        config.com[0].line = one_gone().com1;
    });
    const uint16_t parameters[7] = {};
    Registers r;
    r.ax = 0x4B00;
    r.set_ds_dx(far_pointer("/bin/sh"));
    r.set_es_bx(far_pointer(parameters));
    interrupt(0x21, r);
    ASSERT_FALSE(r.carry);
    EXPECT_GT(host->waits, 0);

    // Once it has ended the caller's absence counts again.
    int waits = host->waits;
    delay_ms(300);
    EXPECT_EQ(host->waits, waits);
}

// The sysop's log and the minutes the door counts read the time of day:
// that stays the host's, whatever the PC's clock skipped.
TEST(RealClockWaits, SkippedTimeLeavesTheTimeOfDayTheHosts)
{
    VirtualPc machine([&](pc::Config& config) {
        config.virtual_clock = false;
        config.com[0].line = one_gone().com1;
    });
    delay_ms(10000);
    Registers r;
    r.set_ah(0x2C);
    interrupt(0x21, r);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int dos_seconds = r.ch() * 3600 + r.cl() * 60 + r.dh();
    int host_seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    int apart = (dos_seconds - host_seconds + 86400) % 86400;
    EXPECT_TRUE(apart <= 2 || apart >= 86400 - 2) << apart << " s apart";
}

}  // namespace
