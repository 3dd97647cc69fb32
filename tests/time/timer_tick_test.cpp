/*
 * Checks the door's timer handler: the inactivity watch that warns with beeps and then ends the
 * session, and the bell that goes to the speaker and to the caller. Virtual time drives
 * everything: each timer interrupt reaches the door's handler, which counts ticks and changes
 * door, and the tests read door, the speaker record and the bytes sent. Limits are given in timer
 * minutes, which are slightly longer than real ones. Tests that install the handler themselves
 * remove it at the end, while those on a serial line close the line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "door/input/key_input.h"
#include "door/session/door_session.h"
#include "door/session/kit_reset.h"
#include "door/time/timer_tick.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/uart_session.h"
#include "support/virtual_pc.h"

namespace {

// One BIOS timer tick in microseconds: the 1193182 Hz timer chip divided by 65536, about 54925 us
// or 18.2 ticks a second.
constexpr double tick_us = 65536.0 / 1193182.0 * 1e6;
// The watch takes 19 ticks as a second and 59 such seconds as a minute, which makes 1121 ticks.
constexpr double timer_minute_us = 59 * 19 * tick_us;   // about 61.6 s

// Plays a session's quiet time the way the door idles: it keeps asking the
// BIOS for a key and restarts the inactivity count when one comes.
struct IdleRun {
    std::vector<double> beep_minutes;   // when the speaker started, in timer minutes
    double timed_out_minute = -1;
};

// Runs until last_minute, counted in timer minutes from the call. Beeps from before the call are
// left out, because the speaker count is taken first and only changes to it are recorded.
IdleRun idle_until(double last_minute)
{
    IdleRun run;
    uint64_t start = pc::now_us();
    unsigned beeps = pc::speaker_starts();
    auto minutes_since_start = [&] { return (pc::now_us() - start) / timer_minute_us; };
    while (minutes_since_start() < last_minute) {
        Registers registers;
        registers.set_ah(0x01);
        interrupt(0x16, registers);
        // Function 01h only looks at the keyboard buffer and clears the zero flag when a key
        // waits. Function 00h has to take the key out, or every later pass would find it again and
        // restart the count.
        if (!registers.zero) {
            registers.set_ah(0x00);
            interrupt(0x16, registers);
            reset_inactivity();
        }
        if (pc::speaker_starts() != beeps) {
            beeps = pc::speaker_starts();
            run.beep_minutes.push_back(minutes_since_start());
        }
        // Only the first sighting is stored, since the flag can stay at 1 for the rest of the run.
        if (door.keyboard_timed_out == 1 && run.timed_out_minute < 0) run.timed_out_minute = minutes_since_start();
    }
    return run;
}

// The limits are in place before the handler goes in, so the first tick already sees them. Each
// caller has to pair this with remove_timer_handler().
void local_session_with_limits(uint8_t warn, uint8_t limit)
{
    door.local_mode = 1;
    door.local_display = 1;
    door.idle_warn_minute = warn;
    door.idle_limit_minute = limit;
    install_timer_handler();
}

void expect_minutes(const std::vector<double>& seen, const std::vector<double>& expected)
{
    // Equal sizes are needed before the loop may index expected. A failure here leaves only the
    // helper, so the test still gets to remove its handler.
    ASSERT_EQ(seen.size(), expected.size());
    // Within one timer second: the watch counts whole timer seconds.
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1.5 / 59) << "beep " << i;
}

}  // namespace

struct InactivityCase {
    const char* name;
    uint8_t warn, limit;
    std::vector<double> key_minutes;
    std::vector<double> beep_minutes;   // the last one comes with the disconnect
    double timed_out_minute;            // -1: never
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const InactivityCase& c, std::ostream* out) { *out << c.name; }

class Inactivity : public ::testing::TestWithParam<InactivityCase> {};

// The beeps start at the warning minute and repeat every minute up to the limit, where the session
// ends with exit reason 2. A key starts the whole count again.
TEST_P(Inactivity, WarnsThenDisconnectsAtTheLimit)
{
    const InactivityCase& c = GetParam();
    VirtualPc pc;
    for (double minute : c.key_minutes)
        pc::at_time(pc::now_us() + static_cast<uint64_t>(minute * timer_minute_us), [] { pc::push_key(0x1E61); });
    local_session_with_limits(c.warn, c.limit);
    // Runs half a minute past the expected cut-off, so that an extra beep would be seen and the
    // last one has time to stop. A caller who is never cut off is watched for 9.5 minutes.
    double end = c.timed_out_minute < 0 ? 9.5 : c.timed_out_minute + 0.5;
    IdleRun run = idle_until(end);

    expect_minutes(run.beep_minutes, c.beep_minutes);
    if (c.timed_out_minute < 0) {
        EXPECT_EQ(door.keyboard_timed_out, 0);
        EXPECT_EQ(door.session_ended, 0);
        EXPECT_EQ(door.exit_reason, 0);
    } else {
        EXPECT_NEAR(run.timed_out_minute, c.timed_out_minute, 1.0 / 59);
        EXPECT_EQ(door.keyboard_timed_out, 1);
        EXPECT_EQ(door.session_ended, 1);
        EXPECT_EQ(door.exit_reason, 2);
    }
    EXPECT_FALSE(pc::speaker_on());   // every beep stops after its four ticks
    remove_timer_handler();
}

// In the second case the key comes at 3.5, after the beeps at 2 and 3. The next warning is due at
// 3.5 + 2 = 5.5 and the cut-off at 3.5 + 6 = 9.5. In the third case the keys are 0.9 minutes
// apart, so the count never gets near 2.
INSTANTIATE_TEST_SUITE_P(
    Callers, Inactivity,
    ::testing::Values(
        InactivityCase{"Silent", 2, 6, {}, {2, 3, 4, 5, 6}, 6},
        InactivityCase{"KeyAtMinuteThreeRestartsTheCount", 2, 6, {3.5}, {2, 3, 5.5, 6.5, 7.5, 8.5, 9.5}, 9.5},
        InactivityCase{"OneKeyEveryMinuteIsNeverWarned", 2, 6, {0.9, 1.8, 2.7, 3.6, 4.5, 5.4, 6.3, 7.2, 8.1, 9}, {}, -1},
        InactivityCase{"SameLimitsGiveOnlyTheDisconnectBeep", 5, 5, {}, {5}, 5}),
    [](const ::testing::TestParamInfo<InactivityCase>& param) { return std::string(param.param.name); });

// Also the benchmark's case, so it starts from clean state when repeated.
TEST(TimerTick, SilentCallerIsCutOffAfterAboutSixMinutesTenSeconds)
{
    VirtualPc pc;
    kit_reset();
    local_session_with_limits(2, 6);
    uint64_t start = pc::now_us();
    while (door.keyboard_timed_out == 0 && pc::now_us() - start < 400'000'000u) delay_ms(55);
    double seconds = (pc::now_us() - start) / 1e6;
    // The margin of 1.2 s is a little more than one timer second, 19 ticks or about 1.04 s.
    EXPECT_NEAR(seconds, 6 * 59 * 19 * 65536.0 / 1193182.0, 1.2);   // 369.4 s
    // Each beep sounds at divisor 0x190 until it is switched off.
    const std::vector<uint32_t>& events = pc.host().speaker_events;
    ASSERT_EQ(pc::speaker_starts(), 5u);
    for (size_t i = 1; i < events.size(); ++i) {
        // An entry of 0 is the speaker going off, and the entry before it is the tone that was
        // sounding: 1193182 / 400, about 2983 Hz.
        if (events[i] != 0) continue;
        EXPECT_NEAR(events[i - 1], 1193182.0 / 0x190, 1) << "event " << i;
    }
    remove_timer_handler();
}

namespace {

struct SysopBeepCase {
    const char* name;
    uint16_t local_display, bell_muted;
    unsigned beeps;
};

void PrintTo(const SysopBeepCase& c, std::ostream* out) { *out << c.name; }

class TimerTickSysopBeep : public ::testing::TestWithParam<SysopBeepCase> {};

// Each case must still end with exit reason 2, so silencing the beep does not switch off the watch
// itself.
TEST_P(TimerTickSysopBeep, TheSysopHearsTheBeepOnlyWithTheDisplayOnAndTheBellUnmuted)
{
    const SysopBeepCase& c = GetParam();
    VirtualPc pc;
    kit_reset();
    local_session_with_limits(2, 6);
    // Set after the helper, which turns the local display on.
    door.local_display = c.local_display;
    door.bell_muted = c.bell_muted;
    idle_until(6.5);
    EXPECT_EQ(door.exit_reason, 2);
    EXPECT_EQ(pc::speaker_starts(), c.beeps) << "display " << c.local_display << " muted " << c.bell_muted;
    remove_timer_handler();
}

INSTANTIATE_TEST_SUITE_P(Sysops, TimerTickSysopBeep,
                         ::testing::Values(SysopBeepCase{"display_on_bell_on", 1, 0, 5},
                                           SysopBeepCase{"display_off", 0, 0, 0},
                                           SysopBeepCase{"bell_muted", 1, 1, 0},
                                           SysopBeepCase{"display_off_bell_muted", 0, 1, 0}),
                         CaseName());

struct CallerBellCase {
    const char* name;
    uint16_t local_display;
    unsigned sysop_beeps;
};

void PrintTo(const CallerBellCase& c, std::ostream* out) { *out << c.name; }

class TimerTickCallerBell : public ::testing::TestWithParam<CallerBellCase> {};

// Over a serial line the warnings at minutes 2 to 6 reach the caller as five bell characters, even
// when the display is off and the speaker stays silent.
TEST_P(TimerTickCallerBell, TheCallerHearsEveryBellWhateverTheSysopHears)
{
    const CallerBellCase& c = GetParam();
    UartSession session;
    session.open();
    door.local_display = c.local_display;
    door.idle_warn_minute = 2;
    door.idle_limit_minute = 6;
    idle_until(6.5);
    EXPECT_EQ(door.exit_reason, 2);
    EXPECT_EQ(std::count(session.line->sent.begin(), session.line->sent.end(), '\a'), 5)
        << "display " << c.local_display;
    EXPECT_EQ(pc::speaker_starts(), c.sysop_beeps);
    close_line();
}

INSTANTIATE_TEST_SUITE_P(Sysops, TimerTickCallerBell,
                         ::testing::Values(CallerBellCase{"display_on", 1, 5u}, CallerBellCase{"display_off", 0, 0u}),
                         CaseName());

}  // namespace

namespace {
// Counts timer interrupts underneath the door's handler. counting_timer passes each one on to the
// saved BIOS vector, so the machine's own clock keeps running.
unsigned ticks_seen = 0;
InterruptVector bios_timer;
void counting_timer(Registers& registers)
{
    ++ticks_seen;
    chain_to(bios_timer, registers);
}
}  // namespace

namespace {

struct WatchCase {
    const char* name;
    const char* what;
    uint16_t suspended, line_lost;
    bool counts;
};

void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }

class TimerTickWatch : public ::testing::TestWithParam<WatchCase> {};

// Suspending the timer or losing the line stops only the counting; the handler must still pass on
// every tick.
TEST_P(TimerTickWatch, EveryTickReachesThePreviousHandlerWhileOnlyAnActiveWatchCounts)
{
    const WatchCase& c = GetParam();
    VirtualPc pc;
    kit_reset();
    ticks_seen = 0;
    // The old vector has to be saved before it is replaced, or counting_timer would chain to
    // itself. Both steps come before the door installs its handler, so that counting_timer is the
    // previous handler the door calls.
    bios_timer = get_vector(0x08);
    set_vector(0x08, counting_timer, InterruptKind::HARDWARE);
    local_session_with_limits(1, 6);
    if (c.suspended) suspend_timer();
    door.caller_line_lost = c.line_lost;
    unsigned before = ticks_seen;
    // 62 seconds are about 1128 ticks. The timer minute is full after 1121, and the four ticks of
    // the beep fit in before the checks below.
    delay_ms(62'000);   // a little over one timer minute
    unsigned expected = static_cast<unsigned>(62'000'000 / tick_us);
    EXPECT_NEAR(ticks_seen - before, expected, 1) << c.what;
    EXPECT_EQ(door.minute_tick, c.counts ? 1 : 0) << c.what;
    EXPECT_EQ(door.idle_minutes, c.counts ? 1 : 0) << c.what;
    EXPECT_EQ(pc::speaker_starts(), c.counts ? 1u : 0u) << c.what;   // the warning at minute 1
    EXPECT_FALSE(pc::speaker_on()) << c.what;                         // over after four ticks
    EXPECT_EQ(timer_suspended(), c.suspended) << c.what;
    remove_timer_handler();
    // Removing the handler must put back exactly the vector found at installation, here the
    // counting one.
    EXPECT_EQ(get_vector(0x08).handler, counting_timer) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Watches, TimerTickWatch,
    ::testing::Values(WatchCase{"watching", "watching", 0, 0, true},
                      WatchCase{"suspended_during_the_shell", "suspended, as during the sysop's shell", 1, 0, false},
                      WatchCase{"carrier_gone", "carrier gone", 0, 1, false}),
    CaseName());

}  // namespace

namespace {
std::vector<uint16_t> driver_calls;
// Stands in for the serial driver and stores two values per call, AX and then DX, so one call adds
// two entries to driver_calls.
void recording_driver(Registers& registers)
{
    driver_calls.push_back(registers.ax);
    driver_calls.push_back(registers.dx);
}
}  // namespace

namespace {

struct DriverBellCase {
    const char* name;
    const char* what;
    uint16_t digi, tx_active;
    std::vector<uint16_t> calls;   // AX, DX of each call
};

void PrintTo(const DriverBellCase& c, std::ostream* out) { *out << c.name; }

class TimerTickDriverBell : public ::testing::TestWithParam<DriverBellCase> {};

// 0x0107 is function 01h in AH with the bell character 07h in AL, and DX carries com_port
// unchanged. FOSSIL and DigiBoard lines get the same call; with tx_active set there must be no
// call at all.
TEST_P(TimerTickDriverBell, OnADriverLineTheBellGoesThroughFunction01hUnlessTheTransmitterIsBusy)
{
    const DriverBellCase& c = GetParam();
    VirtualPc pc;
    kit_reset();
    (c.digi ? door.use_digi : door.use_fossil) = 1;
    door.line_active = 1;
    door.com_port = 3;
    door.tx_active = c.tx_active;
    set_vector(0x14, recording_driver, InterruptKind::SOFTWARE);
    driver_calls.clear();
    // Called directly, with no timer handler installed, so the calls recorded are those of this
    // one beep.
    start_beep();
    EXPECT_EQ(driver_calls, c.calls) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Drivers, TimerTickDriverBell,
                         ::testing::Values(DriverBellCase{"fossil", "FOSSIL", 0, 0, {0x0107, 3}},
                                           DriverBellCase{"digiboard", "DigiBoard", 1, 0, {0x0107, 3}},
                                           DriverBellCase{"transmitter_busy", "transmitter busy", 0, 1, {}}),
                         CaseName());

}  // namespace

namespace {

// The caller's connection is full: CTS is low and the UART keeps the bytes
// the line refused, so its holding register stays full; closing has thrown
// the queue away, so the transmitter counts as idle. The inactivity warning's
// bell is sent from inside the tick; it must not wait there for a register
// that will not empty, or the ticks meanwhile are lost to the BIOS and to the
// door's own watch.
TEST(TimerTickStalledLine, TheWarningBellCostsTheDoorNoTicks)
{
    UartSession session(1, [](pc::ComPortConfig& port) {
        port.speed = 2400;
        port.paced = true;
    });
    ticks_seen = 0;
    // Hooked before session.open(), so that the door's handler goes on top and its chain runs
    // through the counter.
    bios_timer = get_vector(0x08);
    set_vector(0x08, counting_timer, InterruptKind::HARDWARE);
    session.open();
    door.idle_warn_minute = 1;
    door.idle_limit_minute = 6;
    // At 2400 bits a second, 1500 bytes need more than five seconds on the wire, far longer than
    // the 500 ms run below.
    const std::string text(1500, 'x');
    send_string(text.c_str());
    session.run_ms(500);
    // CTS must drop before the queue is discarded. With the line still open, the holding register
    // would empty and the bell would find nothing to wait for.
    session.line->cts = false;
    session.run_ms(100);
    discard_queued_output();
    unsigned before = ticks_seen;
    uint64_t start = pc::now_us();
    delay_ms(62'000);   // past the warning at timer minute 1
    EXPECT_EQ(door.idle_minutes, 1);
    // The expected count comes from the virtual time that really passed and not from the 62
    // seconds asked for, so a delay that runs long does not spoil the comparison. A bell that
    // waited inside the tick would leave ticks_seen short.
    EXPECT_NEAR(static_cast<double>(ticks_seen - before), (pc::now_us() - start) / tick_us, 1);
    // Lets the line take bytes again before it is closed.
    session.line->cts = true;
    close_line();
}

}  // namespace
