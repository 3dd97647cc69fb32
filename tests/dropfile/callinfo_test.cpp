#include <gtest/gtest.h>

#include "dropfile/drop_files.h"
#include "support/case_name.h"

namespace {

// The 38 lines: line n is callinfo()[n - 1].
Lines callinfo()
{
    return {"JOHN DOE", "3", "HAMBURG", "110", "45", "COLOR", "SECRET", "7", "12", "09:15", "X",
            "1,2,3", "20", "L14", "300", "1000", "040 123456", "X", "Y", "ZMODEM", "03-14-94", "57",
            "24", "LINE 24 IS", "10", "20", "8", "X", "REMOTE", "COM2", "01-02-70", "38400", "FALSE",
            "Y", "X", "X", "3", "L38"};
}

DoorOpenError read_callinfo(const VirtualPc& pc, const Lines& lines)
{
    return read_text(pc, TextKind::callinfo, crlf(lines));
}

TEST(Callinfo, ReadsItsLines)
{
    VirtualPc pc;
    ASSERT_EQ(read_callinfo(pc, callinfo()), DOOR_OPEN_OK);
    EXPECT_STREQ(door.caller_name, "JOHN DOE");
    EXPECT_STREQ(door.caller_first_name, "JOHN");
    EXPECT_STREQ(door.connect_speed, "9600");
    EXPECT_STREQ(door.caller_city, "HAMBURG");
    EXPECT_EQ(door.security_level, 110);
    EXPECT_EQ(door.minutes_left, 45);
    EXPECT_STREQ(door.graphics_text, "COLOR");
    EXPECT_EQ(door.user_record_number, 7);
    EXPECT_EQ(door.times_on, 57) << "line 22 wins over line 9";
    ASSERT_NE(door.conference_list, nullptr);
    EXPECT_STREQ(door.conference_list, "1,2,3");
    EXPECT_STREQ(door.callinfo_line_14, "L14");
    EXPECT_EQ(door.download_kb_limit, 1000);
    EXPECT_EQ(door.expert_mode, 1);
    EXPECT_STREQ(door.default_protocol, "ZMODEM");
    EXPECT_EQ(door.screen_length, 24);
    EXPECT_STREQ(door.callinfo_line_24, "LINE 24 IS");
    EXPECT_EQ(door.data_bits, '8');
    EXPECT_EQ(door.com_port, 2);
    EXPECT_STREQ(door.birth_date, "01-02-70");
    EXPECT_STREQ(door.port_speed, "38400");
    EXPECT_EQ(door.callinfo_line_33_flag, 0);
    EXPECT_EQ(door.error_correcting, 1);
    EXPECT_STREQ(door.node_text, "3");
    EXPECT_STREQ(door.callinfo_line_38, "L38");
}

struct SpeedCase {
    const char* name;
    const char* code;
    const char* line_29;
    const char* connect_speed;
};

void PrintTo(const SpeedCase& c, std::ostream* out) { *out << c.name; }

class CallinfoSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(CallinfoSpeed, SpeedCodesAndLine29)
{
    const SpeedCase& c = GetParam();
    SCOPED_TRACE(std::string(c.code) + " " + c.line_29);
    VirtualPc pc;
    door_session_reset();
    Lines lines = callinfo();
    lines[1] = c.code;
    lines[28] = c.line_29;
    ASSERT_EQ(read_callinfo(pc, lines), DOOR_OPEN_OK);
    EXPECT_STREQ(door.connect_speed, c.connect_speed);
    EXPECT_STREQ(door.caller_city, "HAMBURG");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CallinfoSpeed,
    ::testing::Values(SpeedCase{"code_0_remote", "0", "REMOTE", "2400"},
                      SpeedCase{"code_1_remote", "1", "REMOTE", "300"},
                      SpeedCase{"code_2_remote", "2", "REMOTE", "1200"},
                      SpeedCase{"code_3_remote", "3", "REMOTE", "9600"},
                      SpeedCase{"code_4_remote", "4", "REMOTE", "19200"},
                      SpeedCase{"code_5_remote", "5", "REMOTE", "Local"},
                      SpeedCase{"code_4_local", "4", "LOCAL", "Local"},
                      // outside the table: no speed
                      SpeedCase{"code_9_outside_the_table", "9", "REMOTE", ""}),
    CaseName());

// `before` is what both flags held: colour is set outright, caller_ansi
// only raised.
struct ColourCase {
    const char* name;
    const char* line;
    uint16_t before;
    uint16_t colour, ansi;
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class CallinfoColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CallinfoColour, ColourLine)
{
    const ColourCase& c = GetParam();
    SCOPED_TRACE(std::string(c.line) + (c.before != 0 ? " after flags set" : ""));
    VirtualPc pc;
    door_session_reset();
    door.caller_colour = door.caller_ansi = c.before;
    Lines lines = callinfo();
    lines[5] = c.line;
    ASSERT_EQ(read_callinfo(pc, lines), DOOR_OPEN_OK);
    EXPECT_EQ(door.caller_colour, c.colour);
    EXPECT_EQ(door.caller_ansi, c.ansi);
}

INSTANTIATE_TEST_SUITE_P(Modes, CallinfoColour,
                         ::testing::Values(ColourCase{"color", "COLOR", 0, 1, 1},
                                           ColourCase{"mono", "MONO", 0, 0, 0},
                                           ColourCase{"empty", "", 0, 0, 0},
                                           ColourCase{"mono_after_flags_set", "MONO", 1, 0, 1}),
                         CaseName());

TEST(Callinfo, EmptyLine33DoesNotSwallowLine34)
{
    VirtualPc pc;
    Lines lines = callinfo();
    lines[32] = "";
    ASSERT_EQ(read_callinfo(pc, lines), DOOR_OPEN_OK);
    EXPECT_EQ(door.callinfo_line_33_flag, 1);
    EXPECT_EQ(door.error_correcting, 1);
    EXPECT_STREQ(door.node_text, "3");
}

}  // namespace
