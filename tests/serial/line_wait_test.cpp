// While the door only waits for its line (the transmitter busy, CTS low, a
// driver still sending), the PC on the real clock sleeps instead of spinning: the work of sending a
// text grows with its bytes, not with the time the line takes. The PC counts
// its entries; a spinning wait makes thousands of them for every byte.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include "door/serial/drivers.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "door/session/kit_reset.h"
#include "door/time/time_of_day.h"
#include "host/lines/stream_line.h"
#include "pc/hw/idle.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/scripted_line.h"
#include "support/virtual_pc.h"

namespace {

// The real program's host sleeps in ppoll; this one sleeps plainly.
class SleepingHost : public RecordingHost {
public:
    void wait_until(uint64_t deadline_us) override
    {
        uint64_t now = pc::now_us();
        if (deadline_us > now) std::this_thread::sleep_for(std::chrono::microseconds(deadline_us - now));
    }
};

// The session's line through the FOSSIL or DigiBoard driver on port 0, as
// door opening starts it, with a day left to the caller; false when the
// driver does not answer.
bool open_driver_line(bool digi)
{
    door_session_reset();
    format_clock(door.clock_text);
    format_clock(door.door_start_text);
    door.minutes_left = 24 * 60;
    door.com_port = 0;
    if ((digi ? start_digi(0) : start_fossil(0)) != 1) return false;
    open_line(0);
    return true;
}

struct LineWaitCase {
    const char* name;
    pc::UartKind uart;
    uint64_t cts_low_ms;   // CTS held low this long after the text starts
};

class LineWait : public testing::TestWithParam<LineWaitCase> {};

TEST_P(LineWait, SendingATextCostsEntriesPerByteNotPerMicrosecond)
{
    const LineWaitCase& c = GetParam();
    auto line = std::make_shared<ScriptedLine>();
    VirtualPc machine([&](pc::Config& config) {
        config.virtual_clock = false;
        config.host = std::make_shared<SleepingHost>();
        config.com[0].line = line;
        config.com[0].uart = c.uart;
        config.com[0].speed = 38400;   // about 3840 bytes a second
    });
    kit_reset();
    door.com_port = 1;
    format_clock(door.clock_text);
    format_clock(door.door_start_text);
    door.minutes_left = 24 * 60;
    open_line(1);

    // Four times the transmit queue: most of the text waits for room.
    std::string text;
    while (text.size() < 8000) text += "Eine Zeile Text, die auf die Leitung wartet.\r\n";
    if (c.cts_low_ms) {
        line->cts = false;
        pc::at_time(pc::now_us() + c.cts_low_ms * 1000, [&] { line->cts = true; });
    }
    uint64_t entries_before = pc::counts().entries;
    send_string(text.c_str());
    while (tx_queued() != 0) delay_ms(10);
    delay_ms(50);   // the FIFO and the shift register
    uint64_t entries = pc::counts().entries - entries_before;
    close_line();

    EXPECT_EQ(line->sent, text);
    EXPECT_LT(entries / text.size(), 200u) << entries << " entries";
}

// DigiBoard closing asks the driver for its room until everything is out.
TEST(LineWait, DigiBoardClosingWaitsForItsDriverWithoutSpinning)
{
    auto line = std::make_shared<ScriptedLine>();
    VirtualPc machine([&](pc::Config& config) {
        config.virtual_clock = false;
        config.host = std::make_shared<SleepingHost>();
        config.digi = true;
        config.com[0].line = line;
        config.com[0].speed = 38400;
    });
    ASSERT_TRUE(open_driver_line(true));
    std::string text(250, 'x');   // the driver's buffer, about 65 ms at 38400 bit/s
    send_string(text.c_str());
    uint64_t entries_before = pc::counts().entries;
    close_line();
    uint64_t entries = pc::counts().entries - entries_before;

    EXPECT_EQ(line->sent, text);
    EXPECT_LT(entries, 50000u);
}

// A socket line is looked at every so often while the PC is busy; a
// caller's key that wakes the PC from an idle wait is taken at the first
// step after the wait, or every echo would wait out that spell.
TEST(LineWait, AKeyThatWakesThePcIsTakenAtTheFirstStepAfterTheWait)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto line = std::make_shared<host::StreamLine>(fds[0], fds[0], false, true);
    VirtualPc machine([&](pc::Config& config) {
        config.virtual_clock = false;
        config.com[0].line = line;
        config.com[0].paced = false;
    });
    for (int i = 0; i < 10; ++i) (void)in_byte(0x3FD);   // the line's first looks
    ASSERT_EQ(send(fds[1], "k", 1, 0), 1);
    pc::idle::wait_for_event(pc::now_us() + 1);   // the host woke at once, for the key
    EXPECT_EQ(in_byte(0x3FD) & 0x01, 0x01);
    EXPECT_EQ(in_byte(0x3F8), 'k');
    close(fds[1]);
}

// A driver that waits for room in its buffer, and for its last byte to go out,
// wakes when the UART's FIFO has run empty or a tick comes: its entries grow
// with the bytes sent, not with the milliseconds the slow line takes.
struct DriverWaitCase {
    const char* name;
    bool digi;
};

void PrintTo(const DriverWaitCase& c, std::ostream* out) { *out << c.name; }

class DriverWait : public testing::TestWithParam<DriverWaitCase> {};

TEST_P(DriverWait, ASlowLineCostsEntriesPerByteNotPerMillisecond)
{
    const DriverWaitCase& c = GetParam();
    auto line = std::make_shared<ScriptedLine>();
    VirtualPc machine([&](pc::Config& config) {
        (c.digi ? config.digi : config.fossil) = true;
        config.com[0].line = line;
        config.com[0].speed = 300;   // 30 bytes a second: 33 ms for each
    });
    ASSERT_TRUE(open_driver_line(c.digi));
    std::string text;
    while (text.size() < 600) text += "Eine Zeile Text, die auf den Treiber wartet.\r\n";
    uint64_t entries_before = pc::counts().entries;
    send_string(text.c_str());   // most of it waits for room in the driver's buffer
    uint64_t entries = pc::counts().entries - entries_before;
    close_line();

    EXPECT_EQ(line->sent, text);
    // A DigiBoard send that times out (100 ms) runs a heartbeat before it
    // tries again: a few entries a tenth of a second, not every millisecond.
    EXPECT_LT(entries / text.size(), 12u) << entries << " entries";
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverWait,
                         testing::Values(DriverWaitCase{"Fossil", false}, DriverWaitCase{"DigiBoard", true}),
                         CaseName());

// A line that holds back what it could not write and says when it can write
// again, as a full connection or device does: the host watches a descriptor.
class HeldLine : public ScriptedLine {
public:
    WakeDescriptors wake_descriptors() const override { return {-1, cts ? -1 : 0}; }
};

// A PC whose COM1 line holds back its output, the session's line open on it
// through the FOSSIL or DigiBoard driver, and the caller no longer reading.
struct StalledDriverLine {
    explicit StalledDriverLine(bool digi)
        : line(std::make_shared<HeldLine>()), machine([&](pc::Config& config) {
              (digi ? config.digi : config.fossil) = true;
              config.com[0].line = line;
              config.com[0].speed = 38400;
          })
    {
        opened = open_driver_line(digi);
        line->cts = false;
    }
    std::shared_ptr<HeldLine> line;
    VirtualPc machine;
    bool opened = false;
};

TEST(LineWait, ACallerWhoStopsReadingCostsAboutNothingWhileTheLineHoldsTheOutput)
{
    StalledDriverLine stalled(false);
    ASSERT_TRUE(stalled.opened);
    HeldLine& line = *stalled.line;
    pc::at_time(pc::now_us() + 5000000, [&] { line.cts = true; });   // the caller reads again after five seconds
    std::string text(300, 'x');   // a little more than the driver's buffer: the send waits out the stall
    uint64_t entries_before = pc::counts().entries;
    send_string(text.c_str());
    uint64_t entries = pc::counts().entries - entries_before;
    close_line();

    EXPECT_EQ(line.sent, text);
    EXPECT_LT(entries, 4000u) << entries << " entries";
}

// A caller who stops reading for longer than a driver waits for room: the
// driver gives the byte back, and the send hands it over again.
class DriverStall : public testing::TestWithParam<DriverWaitCase> {};

TEST_P(DriverStall, ACallerWhoStopsReadingLongerThanTheDriverWaitsLosesNoByte)
{
    StalledDriverLine stalled(GetParam().digi);
    ASSERT_TRUE(stalled.opened);
    HeldLine& line = *stalled.line;
    pc::at_time(pc::now_us() + 15000000, [&] { line.cts = true; });   // the driver waits 10 s
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    send_string(text.c_str());
    close_line();

    EXPECT_EQ(line.sent, text);
}

TEST_P(DriverStall, ASessionEndingWhileTheCallerStopsReadingEndsTheSend)
{
    StalledDriverLine stalled(GetParam().digi);   // the caller never reads again
    ASSERT_TRUE(stalled.opened);
    uint64_t start_us = pc::now_us();
    pc::at_time(start_us + 3000000, [] { door.session_ended = 1; });   // as the inactivity limit does
    std::string text(400, 'x');
    send_string(text.c_str());

    // The driver's wait for room ends at its time-out at the latest; a send
    // that went on would wait that long for every byte left.
    EXPECT_LT(pc::now_us() - start_us, 15000000u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverStall,
                         testing::Values(DriverWaitCase{"Fossil", false}, DriverWaitCase{"DigiBoard", true}),
                         CaseName());

INSTANTIATE_TEST_SUITE_P(
    Uarts, LineWait,
    testing::Values(LineWaitCase{"Fifo16550aDrains", pc::UartKind::uart_16550a, 0},
                    LineWaitCase{"Uart8250Drains", pc::UartKind::uart_8250, 0},
                    LineWaitCase{"CtsHeldLowAWhile", pc::UartKind::uart_16550a, 300}),
    CaseName());

}  // namespace
