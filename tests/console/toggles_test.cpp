// The sysop's toggles and flag keys: what the status rows show and what goes
// into the PCBOARD.SYS image for door closing to write back.
#include <functional>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "console/console_session.h"
#include "door/console/status_lines.h"
#include "door/console/sysop_keys.h"

namespace {

enum : uint16_t { ALT_N = 0x3100, ALT_X = 0x2D00, F3 = 0x3D00, F4 = 0x3E00, F7 = 0x4100, F9 = 0x4300 };

std::string image_bytes(const std::vector<uint8_t>& image, int offset, int count)
{
    return std::string(image.begin() + offset, image.begin() + offset + count);
}

struct FlagCase {
    const char* name;
    std::vector<uint16_t> keys;
    uint8_t shown;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

class SysopFlag : public testing::TestWithParam<FlagCase> {};

TEST_P(SysopFlag, KeysSwitchTheCellAndImageByte8)
{
    const FlagCase& c = GetParam();
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::pcboard, image);
    install_screen_guards();
    redraw_status();

    for (uint16_t key : c.keys) EXPECT_EQ(sysop_key_dispatch(key), 1);

    uint8_t attribute = c.shown == ' ' ? 0x70 : 0xF0;
    EXPECT_EQ(image[8], c.shown);
    EXPECT_EQ(pc.character(24, 74), c.shown);
    EXPECT_EQ(pc.attribute(24, 74), attribute);
    // The next minute's redraw shows the stored flag.
    redraw_status();
    EXPECT_EQ(pc.character(24, 74), c.shown);
    EXPECT_EQ(pc.attribute(24, 74), attribute);
    EXPECT_EQ(pc.row(24).substr(74), "09:55 ");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SysopFlag,
    testing::Values(FlagCase{"AltN", {ALT_N}, 'N'}, FlagCase{"AltNTwice", {ALT_N, ALT_N}, ' '},
                    FlagCase{"AltX", {ALT_X}, 'X'}, FlagCase{"AltXThenAltN", {ALT_X, ALT_N}, 'N'},
                    FlagCase{"AltNThenAltXTwice", {ALT_N, ALT_X, ALT_X}, ' '}),
    [](const testing::TestParamInfo<FlagCase>& case_info) { return case_info.param.name; });

struct ToggleCase {
    const char* name;
    uint16_t key;
    uint16_t DoorSession::*field;
    int offset;
    const char* shown;   // on row 25 from column 19 while on
    bool mutes_bell;
};

void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }

class Toggle : public testing::TestWithParam<ToggleCase> {};

TEST_P(Toggle, FlipsTheFlagTheImageAndTheStatusRow)
{
    const ToggleCase& c = GetParam();
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::pcboard, image);
    install_screen_guards();
    redraw_status();
    std::vector<uint8_t> untouched = image;

    EXPECT_EQ(sysop_key_dispatch(c.key), 1);
    EXPECT_EQ(door.*c.field, 1);
    EXPECT_EQ(image_bytes(image, c.offset, 2), "-1");
    EXPECT_EQ(pc.row(25).substr(18, 3), c.shown);
    EXPECT_EQ(door.bell_muted, c.mutes_bell ? 1 : 0);

    EXPECT_EQ(sysop_key_dispatch(c.key), 1);
    EXPECT_EQ(door.*c.field, 0);
    EXPECT_EQ(image, untouched);
    EXPECT_EQ(pc.row(25).substr(18, 3), "   ");
    EXPECT_EQ(door.bell_muted, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Toggle,
    testing::Values(ToggleCase{"F3Printer", F3, &DoorSession::printer_on, 2, "(P)", false},
                    ToggleCase{"F4PageBell", F4, &DoorSession::page_bell_on, 4, "(B)", false},
                    ToggleCase{"F7CallerAlarm", F7, &DoorSession::caller_alarm_on, 6, "(A)", true}),
    [](const testing::TestParamInfo<ToggleCase>& case_info) { return case_info.param.name; });

TEST(Toggles, WithATextDropFileOnlyTheFlagsChange)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    install_screen_guards();
    for (uint16_t key : {F3, F4, F7, ALT_N, F9}) EXPECT_EQ(sysop_key_dispatch(key), 1);
    EXPECT_EQ(door.printer_on, 1);
    EXPECT_EQ(door.page_bell_on, 1);
    EXPECT_EQ(door.caller_alarm_on, 1);
    EXPECT_EQ(door.local_display, 0);

    // A stale image pointer after a text drop file is not written either.
    std::vector<uint8_t> stale = pcboard_image();
    door.drop_file_image = stale.data();
    door.drop_file_size = static_cast<uint16_t>(stale.size());
    for (uint16_t key : {F9, F3, F4, F7, ALT_X}) EXPECT_EQ(sysop_key_dispatch(key), 1);
    EXPECT_EQ(stale, pcboard_image());
    EXPECT_EQ(door.local_display, 1);
    EXPECT_EQ(pc.character(24, 74), ' ');
}

TEST(Toggles, F9BlanksTheWholeScreenAndBringsItBackWithTheStatusRows)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::pcboard, image);
    install_screen_guards();
    image[0] = '-';
    image[1] = '1';
    local_put_status_text("caller text");
    redraw_status();

    EXPECT_EQ(sysop_key_dispatch(F9), 1);
    EXPECT_EQ(door.local_display, 0);
    EXPECT_EQ(image_bytes(image, 0, 2), " 0");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(pc.row(row), std::string(80, ' ')) << "row " << row;
    redraw_status();   // nothing is drawn while the display is off
    EXPECT_EQ(sysop_key_dispatch(ALT_N), 1);
    EXPECT_EQ(pc.row(24), std::string(80, ' '));

    EXPECT_EQ(sysop_key_dispatch(F9), 1);
    EXPECT_EQ(door.local_display, 1);
    EXPECT_EQ(image_bytes(image, 0, 2), "-1");
    EXPECT_EQ(pc.row(1).substr(0, 20), "<Screen Display On> ");
    EXPECT_EQ(pc.row(24).substr(0, 22), "3 (9600E) JOHN DOE - B");
    EXPECT_EQ(pc.row(25).substr(45, 10), "ALT-H=Help");
}

}  // namespace
