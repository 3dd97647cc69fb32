// The FOSSIL and DigiBoard branches of the line operations: which INT 14h
// functions they call, with what, and what they make of the answers. A
// stand-in driver records every call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/serial/modem_control.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "door/session/kit_reset.h"
#include "door/time/time_of_day.h"
#include "door/time/timer_tick.h"
#include "support/virtual_pc.h"

namespace {

struct Call {
    uint16_t ax, dx;
    bool operator==(const Call&) const = default;
};

std::vector<Call> calls;
int digi_timeouts_left = 0;   // function 01h answers "not taken" this often
uint16_t digi_idle_answers[] = {3, 5, 9};
int digi_idle_calls = 0;

void stand_in_driver(Registers& r)
{
    calls.push_back({r.ax, r.dx});
    bool digi = door.use_digi;
    switch (r.ah()) {
    case 0x01:
        r.set_ah(digi && digi_timeouts_left-- > 0 ? 0x80 : 0x00);
        break;
    case 0x02:
        r.ax = 0x6041;   // status 60h, byte 'A'
        break;
    case 0x03:
        r.ax = 0x20B0;   // room to send; DCD, DSR, CTS
        break;
    case 0x05:
        r.ax = 0x0000;   // DigiBoard: no DCD
        break;
    case 0x0A:
        r.ax = 2;
        break;
    case 0x0C:
        r.ax = 0xFFFF;   // FOSSIL: nothing waiting
        break;
    case 0x12:
        r.ax = digi_idle_answers[digi_idle_calls++ % 3];
        break;
    default:
        break;
    }
}

std::vector<Call> calls_with(uint8_t function)
{
    std::vector<Call> picked;
    for (const Call& call : calls)
        if ((call.ax >> 8) == function) picked.push_back(call);
    return picked;
}

struct DriverLine {
    explicit DriverLine(bool digi)
    {
        kit_reset();
        // A caller with time left: the heartbeat of a send's retries must
        // not end the session.
        format_clock(door.clock_text);
        format_clock(door.door_start_text);
        door.minutes_left = 24 * 60;
        set_vector(0x14, stand_in_driver, InterruptKind::SOFTWARE);
        calls.clear();
        (digi ? door.use_digi : door.use_fossil) = 1;
        door.line_active = 1;
        door.com_port = 2;
        open_line(door.com_port);
        calls.clear();
    }
    VirtualPc pc;
};

TEST(DriverLines, FossilCallsFollowTheDriverInterface)
{
    DriverLine line(false);
    send_byte('a');
    send_string("bc");
    EXPECT_EQ(bytes_waiting(), 0);        // AX FFFFh + 1
    EXPECT_EQ(receive_byte(), 0x6041);    // the status byte comes along
    raise_dtr();
    EXPECT_EQ(door.dtr_state, 1);
    lower_dtr();
    EXPECT_EQ(door.dtr_state, 0);
    EXPECT_EQ(line_status(), CLEAR_TO_SEND);
    EXPECT_EQ(drain_transmitter(), 0);
    const std::vector<Call> expected = {
        {0x0161, 2}, {0x0162, 2}, {0x0163, 2}, {0x0C00, 2}, {0x0200, 2},
        {0x0601, 2}, {0x0600, 2}, {0x0300, 2},
    };
    EXPECT_EQ(calls, expected);
    calls.clear();
    close_line();
    EXPECT_EQ(calls, (std::vector<Call>{{0x0800, 2}, {0x1D00, 2}}));   // drain, then de-initialise
}

TEST(DriverLines, DigiBoardCallsFollowTheDriverInterface)
{
    DriverLine line(true);
    send_byte('a');                        // 03h says there is room, then 01h
    digi_timeouts_left = 2;
    send_string("b");                      // sent again until taken
    EXPECT_EQ(calls_with(0x01), (std::vector<Call>{{0x0161, 2}, {0x0162, 2}, {0x0162, 2}, {0x0162, 2}}));
    EXPECT_EQ(bytes_waiting(), 2);
    calls.clear();
    raise_dtr();
    lower_dtr();
    EXPECT_EQ(calls, (std::vector<Call>{{0x1300, 2}, {0x0300, 2}, {0x0B00, 2}, {0x0300, 2}}));
    calls.clear();
    disable_interrupts();
    for (int tick = 0; tick < 10; ++tick) carrier_watch();
    enable_interrupts();
    EXPECT_EQ(calls, (std::vector<Call>{{0x0500, 2}}));   // the first sample, 10 ticks in
    EXPECT_EQ(samples_without_carrier(), 1);
    calls.clear();
    door.digi_idle_level = 9;
    close_line();
    EXPECT_EQ(calls_with(0x12).size(), 3u);   // until the output buffer is idle again
}

TEST(DriverLines, DigiBoardSendByteDropsTheByteWithoutRoom)
{
    DriverLine line(true);
    set_vector(0x14, [](Registers& r) {
        calls.push_back({r.ax, r.dx});
        if (r.ah() == 0x03) r.ax = 0x00B0;   // no room
    }, InterruptKind::SOFTWARE);
    send_byte('a');
    EXPECT_EQ(calls, (std::vector<Call>{{0x0300, 2}}));
    close_line();
}

}  // namespace
