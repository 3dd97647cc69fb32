// The main status page as the sysop sees it: texts, columns and attributes
// for the drop-file kinds whose layouts differ, and texts cut to fit.
#include <functional>

#include <ostream>

#include <gtest/gtest.h>

#include "console/console_session.h"
#include "door/console/status_lines.h"

namespace {

struct MainPageCase {
    const char* name;
    Drop kind;
    std::function<void()> adjust;
    std::string row_24, row_25;
    std::vector<uint8_t> attributes_24;
};

void PrintTo(const MainPageCase& c, std::ostream* out) { *out << c.name; }

class MainPage : public testing::TestWithParam<MainPageCase> {};

TEST_P(MainPage, ShowsTheCallerClockAndTogglesInTheirColumns)
{
    const MainPageCase& c = GetParam();
    VirtualPc pc;
    fill_screen_with_marks();
    std::vector<uint8_t> image;
    fill_session(c.kind, image);
    install_screen_guards();
    c.adjust();
    set_local_cursor(10, 5);

    redraw_status();

    EXPECT_EQ(pc.row(24), c.row_24);
    EXPECT_EQ(pc.row(25), c.row_25.substr(0, 79) + "#");
    EXPECT_EQ(attributes_of(pc, 24), c.attributes_24);
    EXPECT_EQ(attributes_of(pc, 25), attribute_layout(0x70, {{80, 80, 0x1E}}));
    EXPECT_EQ(pc.row(23), std::string(80, '#'));
    EXPECT_EQ(pc.cursor_row(), 10);
    EXPECT_EQ(pc.cursor_column(), 5);
    EXPECT_EQ(local_attribute(), 7);
    EXPECT_EQ(door.status_drawing, 0);
}

const std::string kName = "Tolvarin Version 1.0";   // 20 characters, ending in column 79

INSTANTIATE_TEST_SUITE_P(
    DropFiles, MainPage,
    testing::Values(
        MainPageCase{"DorinfoAt2400Baud", Drop::dorinfo,
                     [] { door.printer_on = door.page_bell_on = door.caller_alarm_on = 1; },
                     layout({{1, "1 "}, {3, "(2400 ) JOHN DOE - BERLIN"}, {69, "10:00"}, {75, "09:55"}}),
                     layout({{1, "12/22/26  Sec=110"}, {46, "ALT-H=Help"}, {60, kName}}),
                     attribute_layout(0x70, {{1, 2, 0x0B}})},
        MainPageCase{"GenericWithoutSpeedOrSecurity", Drop::generic,
                     [] { door.printer_on = door.caller_alarm_on = 1; },
                     layout({{7, "JOHN DOE - BERLIN"}, {69, "10:00"}, {75, "09:55"}}),
                     layout({{1, "12/22/26"}, {19, "(A)(P)"}, {46, "ALT-H=Help"}, {60, kName}}),
                     attribute_layout(0x70, {})},
        MainPageCase{"PcboardSysopRecordWithFlag", Drop::pcboard,
                     [] {
                         door.user_record_number = 1;
                         door.page_bell_on = 1;
                         door.drop_file_image[8] = 'X';
                     },
                     layout({{1, "3 "}, {3, "(9600E) SYSOP - BERLIN"}, {69, "10:00"}, {74, "X09:55"}}),
                     layout({{1, "12/22/26"}, {19, "(B)"}, {46, "ALT-H=Help"}, {60, kName}}),
                     attribute_layout(0x70, {{1, 2, 0x0B}, {74, 74, 0xF0}})},
        MainPageCase{"PcboardLayoutALocalWithoutCity", Drop::pcboard_layout_a,
                     [] {
                         door.local_mode = 1;
                         text_copy_into(door.connect_speed, "Local");
                         door.caller_city[0] = 0;
                     },
                     layout({{1, "3 "}, {3, "(Local) JOHN DOE"}, {69, "10:00"}, {75, "09:55"}}),
                     layout({{1, "12/22/26"}, {46, "ALT-H=Help"}, {60, kName}}),
                     attribute_layout(0x70, {})},
        MainPageCase{"DoorSysShowsSecurityNotToggles", Drop::door_sys,
                     [] { door.printer_on = 1; },
                     layout({{1, "2 "}, {3, "(14400) JOHN DOE - BERLIN"}, {69, "10:00"}, {75, "09:55"}}),
                     layout({{1, "12/22/26  Sec=110"}, {46, "ALT-H=Help"}, {60, kName}}),
                     attribute_layout(0x70, {{1, 2, 0x0B}})},
        MainPageCase{"Door32ShowsNodeSpeedAndSecurity", Drop::door32, [] {},
                     layout({{1, "12 "}, {4, "(38400) JOHN DOE"}, {69, "10:00"}, {75, "09:55"}}),
                     layout({{1, "12/22/26  Sec=110"}, {46, "ALT-H=Help"}, {60, kName}}),
                     attribute_layout(0x70, {{1, 3, 0x0B}})}),
    [](const testing::TestParamInfo<MainPageCase>& case_info) { return case_info.param.name; });

TEST(StatusRows, TextsTooLongForTheLayoutAreCutToFit)
{
    VirtualPc pc;
    fill_screen_with_marks();
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    install_screen_guards();
    door.program_name = "Tolvarin Reading Room Door Version 1.0";
    text_copy_into(door.caller_name, "JOHN\rDOE\n");
    door.logon_time[0] = 0;

    redraw_status();

    EXPECT_EQ(pc.row(24), layout({{1, "1 "}, {3, "(2400 ) JOHN DOE  - BERLIN"}, {69, "10:00"}}));
    EXPECT_EQ(pc.row(25),
              layout({{1, "12/22/26  Sec=110"}, {46, "ALT-H=Help"}, {56, "Tolvarin Reading Room Do"},
                      {80, "#"}}));
    EXPECT_EQ(pc.row(23), std::string(80, '#'));
}

}  // namespace
