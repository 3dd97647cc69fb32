// Modem control on a UART line: DTR, the line-status check, the bounded
// drain, the off-hook after carrier loss and the carrier watch.
#include <gtest/gtest.h>

#include "door/serial/modem_control.h"
#include "door/time/timer_tick.h"
#include "pc/hw/io_bus.h"
#include "support/case_name.h"
#include "support/uart_session.h"

namespace {

struct LineStatusCase {
    const char* name;
    bool cts, dcd;
    uint16_t watch;
    LineStatus status;
    uint16_t blocked;
};

const LineStatusCase line_status_cases[] = {
    {"clear_to_send", true, true, 1, CLEAR_TO_SEND, 0},
    {"no_carrier", true, false, 1, NO_CARRIER, 0},
    {"no_carrier_unwatched_during_a_modem_command", true, false, 0, CLEAR_TO_SEND, 0},
    {"no_cts_must_wait", false, true, 1, MUST_WAIT, 1},
    {"no_cts_and_no_carrier_unwatched", false, false, 0, NO_CARRIER, 1},
};

class ModemControlLineStatus : public ::testing::TestWithParam<LineStatusCase> {};

TEST_P(ModemControlLineStatus, LineStatusReadsCtsAndDcdAndRaisesDtrAgain)
{
    const LineStatusCase& c = GetParam();
    UartSession session;
    session.open();
    lower_dtr();
    EXPECT_EQ(door.dtr_state, 0);
    EXPECT_FALSE(session.line->dtr);
    session.line->cts = c.cts;
    session.line->dcd = c.dcd;
    door.carrier_watch_on_send = c.watch;
    EXPECT_EQ(line_status(), c.status);
    EXPECT_EQ(door.tx_blocked, c.blocked);
    EXPECT_EQ(door.dcd_state, c.dcd ? 1 : 0);
    EXPECT_EQ(door.dsr_state, 1);
    EXPECT_EQ(door.dtr_state, 1);   // what the status page shows as DTR
    EXPECT_TRUE(session.line->dtr);
    session.line->dcd = true;
    close_line();
}

INSTANTIATE_TEST_SUITE_P(Lines, ModemControlLineStatus, ::testing::ValuesIn(line_status_cases), CaseName());

enum NoLineKind { LOCAL, NO_CARRIER_AT_OPENING };

struct NoLineCase {
    const char* name;
    NoLineKind kind;
};

const NoLineCase no_line_cases[] = {
    {"local_session", LOCAL},
    {"no_carrier_at_opening", NO_CARRIER_AT_OPENING},
};

class ModemControlWithoutALine : public ::testing::TestWithParam<NoLineCase> {};

TEST_P(ModemControlWithoutALine, WithoutAnOpenLineTheCheckLeavesEveryPortAlone)
{
    // The port page calls the check in a local session too, where there is
    // no UART address: the registers at 0 are someone else's.
    const NoLineKind c = GetParam().kind;
    UartSession session;
    int low_port_writes = 0;
    pc::bus::claim_ports(
        0, 8, &low_port_writes, [](void*, uint16_t) { return pc::bus::Access{0xFF, false}; },
        [](void* writes, uint16_t, uint8_t) {
            ++*static_cast<int*>(writes);
            return true;
        });
    if (c == LOCAL) door.local_mode = 1;
    else session.line->dcd = false;
    session.open();
    uint8_t mcr = in_byte(0x3FC);
    line_status();
    EXPECT_EQ(low_port_writes, 0) << c;
    EXPECT_EQ(in_byte(0x3FC), mcr);
    EXPECT_FALSE(c == NO_CARRIER_AT_OPENING && session.line->dtr);   // the hang-up stands
    close_line();
}

INSTANTIATE_TEST_SUITE_P(Sessions, ModemControlWithoutALine, ::testing::ValuesIn(no_line_cases), CaseName());

// 600 bit/s: 2000 bytes take about 33 s, beyond the 27.5 s bound. A line
// already lost is not waited for at all.
struct DrainCase {
    const char* name;
    bool cts;
    uint16_t lost, result;
    uint64_t at_least_us, below_us;
};

const DrainCase drain_cases[] = {
    {"no_cts_gives_up_at_the_bound", false, 0, 1, 27500000, 28500000},
    {"moving_bytes_are_waited_for", true, 0, 0, 33000000, 34000000},
    {"a_lost_line_is_not_waited_for", false, 1, 0, 0, 1000},
};

class ModemControlDrain : public ::testing::TestWithParam<DrainCase> {};

TEST_P(ModemControlDrain, DrainWaitsWhileBytesMoveAndGivesUpWhenTheyStop)
{
    const DrainCase& c = GetParam();
    UartSession session(1, [](pc::ComPortConfig& port) {
        port.paced = true;
        port.speed = 600;
    });
    session.open();
    session.line->cts = c.cts;
    session.run_ms(5);
    for (int i = 0; i < 2000; ++i) send_byte('x');
    door.caller_line_lost = c.lost;
    uint64_t start = pc::now_us();
    EXPECT_EQ(drain_transmitter(), c.result);
    uint64_t took = pc::now_us() - start;
    EXPECT_GE(took, c.at_least_us);
    EXPECT_LT(took, c.below_us);
    EXPECT_EQ(door.tx_blocked, c.result);
    session.run_ms(50);   // the last byte leaves the shift register
    EXPECT_EQ(session.line->sent.size(), c.cts ? 2000u : 0u);
    purge_tx_queue();
    session.line->cts = true;
    close_line();
}

INSTANTIATE_TEST_SUITE_P(Lines, ModemControlDrain, ::testing::ValuesIn(drain_cases), CaseName());

TEST(ModemControl, OffHookPulsesDtrThenSendsTheHayesCommand)
{
    UartSession session;
    session.open();
    session.line->type("\x13");   // the caller paused output: it stays queued
    session.run_ms(5);
    send_string("left over");
    session.run_ms(5);
    int raises = session.line->dtr_raises;
    uint64_t start = pc::now_us();
    hang_up_off_hook();
    EXPECT_GE(pc::now_us() - start, 3000000u);   // 2 s with DTR low, 1 s before the command
    EXPECT_EQ(session.line->dtr_drops, 1);
    EXPECT_EQ(session.line->dtr_raises, raises + 1);
    EXPECT_EQ(session.line->sent, "ATH1\r");   // the queue was thrown away, the pause bypassed
    EXPECT_EQ(door.carrier_watch_on_send, 0);
    close_line();
    EXPECT_EQ(door.carrier_watch_on_send, 1);
}

struct UartKindCase {
    const char* name;
    pc::UartKind kind;
};

void PrintTo(const UartKindCase& c, std::ostream* out) { *out << c.name; }

class OffHookAfterTheSession : public testing::TestWithParam<UartKindCase> {};

// Closing takes the modem off-hook with the session already ended: each byte
// of the command must have left the one-byte holding register of an 8250 or
// 16450 before the next is written.
TEST_P(OffHookAfterTheSession, EveryByteOfTheCommandReachesTheModem)
{
    UartSession session(1, [](pc::ComPortConfig& port) {
        port.uart = GetParam().kind;
        port.paced = true;
        port.speed = 2400;
    });
    session.open();
    door.session_ended = 1;
    door.exit_reason = 1;
    hang_up_off_hook();
    session.run_ms(20);
    EXPECT_EQ(session.line->sent, "ATH1\r");
    close_line();
}

INSTANTIATE_TEST_SUITE_P(Uarts, OffHookAfterTheSession,
                         testing::Values(UartKindCase{"uart_8250", pc::UartKind::uart_8250},
                                         UartKindCase{"uart_16450", pc::UartKind::uart_16450},
                                         UartKindCase{"uart_16550a", pc::UartKind::uart_16550a}),
                         CaseName());

TEST(ModemControl, OffHookOnAnInactiveLineDoesNothing)
{
    UartSession session;
    door.com_port = 0;
    session.open();
    uint64_t start = pc::now_us();
    hang_up_off_hook();
    EXPECT_LT(pc::now_us() - start, 1000u);
    EXPECT_EQ(session.line->dtr_drops, 0);
    EXPECT_EQ(session.line->sent, "");
    close_line();
}

// Samples come at ticks 10, 19, 28, ...: every third one failing, or
// all of them once the carrier is gone for good.
struct CarrierLossCase {
    const char* name;
    int failing_every;
    int ending_tick;
};

const CarrierLossCase carrier_loss_cases[] = {
    {"every_third_sample_failing", 3, 10 + 27 * 9},
    {"carrier_gone_for_good", 1, 10 + 9 * 9},
};

class CarrierWatchSamples : public ::testing::TestWithParam<CarrierLossCase> {};

TEST_P(CarrierWatchSamples, TheTenthSampleWithoutDcdEndsTheSessionHoweverSpread)
{
    const CarrierLossCase& c = GetParam();
    UartSession session;
    session.open();
    disable_interrupts();   // this test is the only one ticking
    int ended_at = 0;
    for (int tick = 1; tick <= 400 && !ended_at; ++tick) {
        int sample = tick >= 10 && (tick - 10) % 9 == 0 ? (tick - 10) / 9 : -1;
        session.line->dcd = !(sample >= 0 && sample % c.failing_every == 0);
        if (carrier_watch()) ended_at = tick;
        EXPECT_EQ(door.session_ended, ended_at ? 1 : 0);
    }
    enable_interrupts();
    EXPECT_EQ(ended_at, c.ending_tick);
    EXPECT_EQ(door.exit_reason, 1);
    EXPECT_EQ(door.caller_line_lost, 1);
    EXPECT_EQ(samples_without_carrier(), 10);
    session.line->dcd = true;
    close_line();
}

INSTANTIATE_TEST_SUITE_P(Spreads, CarrierWatchSamples, ::testing::ValuesIn(carrier_loss_cases), CaseName());

}  // namespace

namespace {

TEST(CarrierWatch, ACallerWhoHangsUpEndsTheSessionWithinFiveSeconds)
{
    UartSession session;
    session.open();
    session.run_ms(1000);
    EXPECT_EQ(door.session_ended, 0);
    session.line->dcd = false;
    uint64_t dropped = pc::now_us();
    while (!door.session_ended && pc::now_us() - dropped < 10000000) session.run_ms(55);
    EXPECT_EQ(door.exit_reason, 1);
    EXPECT_EQ(door.caller_line_lost, 1);
    EXPECT_LT(pc::now_us() - dropped, 5500000u);   // ten samples, half a second apart
    close_line();
}

}  // namespace
