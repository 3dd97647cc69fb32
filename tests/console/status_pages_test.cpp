// The other status pages, Alt-H paging between them, and when a redraw is
// refused.
#include <functional>

#include <ostream>

#include <gtest/gtest.h>

#include "console/console_session.h"
#include "door/console/status_lines.h"
#include "door/console/sysop_keys.h"
#include "door/serial/port_driver.h"
#include "door/session/heartbeat.h"

namespace {

TEST(StatusRows, BlankPageCoversBothRowsWithoutScrollingAndKeepsThePage)
{
    VirtualPc pc;
    fill_screen_with_marks();
    std::vector<uint8_t> image;
    fill_session(Drop::generic, image);
    install_screen_guards();
    door.status_page = 2;

    blank_status();

    EXPECT_EQ(pc.row(23), std::string(80, '#'));
    for (int row : {24, 25}) {
        EXPECT_EQ(pc.row(row), std::string(80, ' '));
        EXPECT_EQ(attributes_of(pc, row), attribute_layout(0x70, {}));
    }
    EXPECT_EQ(door.status_page, 2);
}

struct RedrawCondition {
    const char* name;
    std::function<void()> adjust;
};

void PrintTo(const RedrawCondition& c, std::ostream* out) { *out << c.name; }

class RedrawRefused : public testing::TestWithParam<RedrawCondition> {};

TEST_P(RedrawRefused, DrawsNothingButStillTakesTheMinuteTick)
{
    VirtualPc pc;
    fill_screen_with_marks();
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    install_screen_guards();
    GetParam().adjust();
    door.minute_tick = 1;

    redraw_status();
    EXPECT_EQ(door.minute_tick, 0);
    door.minute_tick = 1;
    blank_status();
    EXPECT_EQ(door.minute_tick, 0);

    EXPECT_EQ(pc.row(24), std::string(80, '#'));
    EXPECT_EQ(pc.row(25), std::string(80, '#'));
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, RedrawRefused,
    testing::Values(RedrawCondition{"LocalDisplayOff", [] { door.local_display = 0; }},
                    RedrawCondition{"LocalDisplayNotOne", [] { door.local_display = 2; }},
                    RedrawCondition{"StatusLinesOff", [] { door.status_line_off = 1; }},
                    RedrawCondition{"AlreadyDrawing", [] { door.status_drawing = 1; }}),
    [](const testing::TestParamInfo<RedrawCondition>& case_info) { return case_info.param.name; });

TEST(StatusRows, AltHStepsThroughHotKeysAndPortStatusBackToTheMainPage)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    install_screen_guards();
    redraw_status();

    struct Step {
        uint16_t page;
        std::string row_24_start, row_25;
    };
    const Step steps[] = {
        {2, "1  Alt ->  N=Next X=DOS H=Com port status",
         layout({{3, " F3=Print F4=Page F5=Shell F7=CallAlarm F8=Exit Door F9=Screen F10=Chat"}})},
        {3, "1  DTE Baud: 38400  ErrCorr: No", ""},
        {1, "1 (2400 ) JOHN DOE - BERLIN", ""},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(sysop_key_dispatch(0x2300), 1);
        EXPECT_EQ(door.status_page, step.page);
        EXPECT_EQ(pc.row(24).substr(0, step.row_24_start.size()), step.row_24_start);
        if (!step.row_25.empty()) {
            EXPECT_EQ(pc.row(25), step.row_25);
        }
        for (int row : {24, 25}) EXPECT_EQ(pc.row(row).find("SESAME"), std::string::npos);
    }
}

TEST(StatusRows, TheMainPageComesBackAtTheNextMinuteTick)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    door.local_mode = 1;
    open_line(door.com_port);   // the timer handler, as in any session
    redraw_status();
    pc::push_key(0x2300);   // Alt-H
    EXPECT_EQ(poll_key(), 0);
    ASSERT_EQ(pc.row(24).substr(0, 9), "1  Alt ->");

    for (int second = 0; second < 70 && door.minute_tick == 0; ++second) delay_ms(1000);
    EXPECT_EQ(poll_key(), 0);

    EXPECT_EQ(door.minute_tick, 0);
    EXPECT_EQ(door.status_page, 1);
    EXPECT_EQ(pc.row(24).substr(0, 9), "1 (2400 )");
}

TEST(StatusRows, PortPageOfALocalSessionShowsNoUart)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    install_screen_guards();
    door.local_mode = 1;
    text_copy_into(door.connect_speed, "Local");
    door.status_page = 2;

    status_help_key();

    EXPECT_EQ(pc.row(25).substr(2, 30), " Carrier : Local  Uart   : N/A");
}

}  // namespace
