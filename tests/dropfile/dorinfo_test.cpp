#include <gtest/gtest.h>

#include "dropfile/drop_files.h"
#include "support/case_name.h"

namespace {

Lines dorinfo()
{
    return {"THE BOARD", "SAM", "SYSOP", "COM2", "19200 BAUD,N,8,1", "0",
            "JOHN", "DOE", "HAMBURG", "3", "110", "45", "NOT READ"};
}

DoorOpenError read_dorinfo(const VirtualPc& pc, const Lines& lines) { return read_text(pc, TextKind::dorinfo, crlf(lines)); }

TEST(Dorinfo, ReadsItsTwelveLines)
{
    VirtualPc pc;
    ASSERT_EQ(read_dorinfo(pc, dorinfo()), DOOR_OPEN_OK);
    EXPECT_STREQ(door.bbs_name, "THE BOARD");
    EXPECT_STREQ(door.sysop_name, "SAM SYSOP");
    EXPECT_EQ(door.com_port, 2);
    EXPECT_STREQ(door.com_port_digit, "2");
    EXPECT_STREQ(door.connect_speed, "19200");
    EXPECT_STREQ(door.caller_first_name, "JOHN");
    EXPECT_STREQ(door.caller_name, "JOHN DOE");
    EXPECT_STREQ(door.caller_city, "HAMBURG");
    EXPECT_EQ(door.security_level, 110);
    EXPECT_STREQ(door.security_text, "110");
    EXPECT_STREQ(door.minutes_left_text, "45");
    EXPECT_EQ(door.minutes_left, 45);
    EXPECT_EQ(door.drop_line_count, 13);
}

struct PortCase {
    const char* name;
    const char* port;
    const char* speed;
    int com_port;
    const char* connect_speed;
};

void PrintTo(const PortCase& c, std::ostream* out) { *out << c.name; }

class DorinfoPort : public ::testing::TestWithParam<PortCase> {};

TEST_P(DorinfoPort, PortAndSpeedLines)
{
    const PortCase& c = GetParam();
    SCOPED_TRACE(c.port);
    VirtualPc pc;
    door_session_reset();
    Lines lines = dorinfo();
    lines[3] = c.port;
    lines[4] = c.speed;
    ASSERT_EQ(read_dorinfo(pc, lines), DOOR_OPEN_OK);
    EXPECT_EQ(door.com_port, c.com_port);
    EXPECT_STREQ(door.connect_speed, c.connect_speed);
    EXPECT_STREQ(door.caller_name, "JOHN DOE") << "later lines stay in place";
}

INSTANTIATE_TEST_SUITE_P(
    Ports, DorinfoPort,
    ::testing::Values(
        PortCase{"com0_skips_the_speed_line", "COM0", "2400 BAUD,N,8,1", 0, "Local"},
        PortCase{"com1", "COM1", "2400 BAUD,N,8,1", 1, "2400 "},
        PortCase{"com4", "COM4", "19200 BAUD,N,8,1", 4, "19200"},
        // a colon does not shift the lines
        PortCase{"com1_with_colon", "COM1:", "2400 BAUD,N,8,1", 1, "2400 "}),
    CaseName());

// `before` is what all four flags held: colour is set outright, the ANSI
// flags are only raised and 7-bit text is only switched on.
struct GraphicsCase {
    const char* name;
    const char* mode;
    uint16_t before;
    uint16_t colour, ansi, ansi_capable, seven_bit;
};

void PrintTo(const GraphicsCase& c, std::ostream* out) { *out << c.name; }

class DorinfoGraphics : public ::testing::TestWithParam<GraphicsCase> {};

TEST_P(DorinfoGraphics, GraphicsModes)
{
    const GraphicsCase& c = GetParam();
    SCOPED_TRACE(std::string(c.mode) + (c.before != 0 ? " after flags set" : ""));
    VirtualPc pc;
    door_session_reset();
    door.caller_colour = door.caller_ansi = door.ansi_capable = door.seven_bit = c.before;
    Lines lines = dorinfo();
    lines[9] = c.mode;
    ASSERT_EQ(read_dorinfo(pc, lines), DOOR_OPEN_OK);
    EXPECT_EQ(door.caller_colour, c.colour);
    EXPECT_EQ(door.caller_ansi, c.ansi);
    EXPECT_EQ(door.ansi_capable, c.ansi_capable);
    EXPECT_EQ(door.seven_bit, c.seven_bit);
}

INSTANTIATE_TEST_SUITE_P(Modes, DorinfoGraphics,
                         ::testing::Values(GraphicsCase{"mode_0", "0", 0, 0, 0, 0, 1},
                                           GraphicsCase{"mode_1", "1", 0, 0, 1, 1, 0},
                                           GraphicsCase{"mode_2", "2", 0, 1, 1, 0, 0},
                                           GraphicsCase{"mode_3", "3", 0, 1, 1, 1, 0},
                                           GraphicsCase{"mode_0_after_flags_set", "0", 1, 0, 1, 1, 1},
                                           GraphicsCase{"mode_2_after_flags_set", "2", 1, 1, 1, 1, 1}),
                         CaseName());

TEST(Dorinfo, LongLinesAreCutAndTheNextFieldComesFromTheNextLine)
{
    VirtualPc pc;
    Lines lines = dorinfo();
    lines[6] = "JOHNATHAN-MAXIMILIAN-FRIEDRICH";   // 30 characters: joining has no room
    lines[8] = "A CITY NAME OF THIRTY LETTERS.";
    ASSERT_EQ(read_dorinfo(pc, lines), DOOR_OPEN_OK);
    EXPECT_STREQ(door.caller_first_name, "JOHNATHAN-MAXIM");
    EXPECT_STREQ(door.caller_name, "JOHNATHAN-MAXIMILIAN-FRIE");
    EXPECT_STREQ(door.caller_city, "A CITY NAME OF THIRTY LE");
    EXPECT_EQ(door.security_level, 110);
}

TEST(Dorinfo, LineCountsAndShortFiles)
{
    VirtualPc pc;
    Lines twelve = dorinfo();
    twelve.pop_back();
    ASSERT_EQ(read_dorinfo(pc, twelve), DOOR_OPEN_OK);
    EXPECT_EQ(door.drop_line_count, 12);

    door_session_reset();
    std::string without_last = crlf(twelve);
    without_last.resize(without_last.size() - 2);
    ASSERT_EQ(read_text(pc, TextKind::dorinfo, without_last), DOOR_OPEN_OK);
    EXPECT_EQ(door.drop_line_count, 11);
    EXPECT_EQ(door.minutes_left, 45);

    // Four lines: every later field reads as an empty line.
    door_session_reset();
    ASSERT_EQ(read_dorinfo(pc, {"THE BOARD", "SAM", "SYSOP", "COM1"}), DOOR_OPEN_OK);
    EXPECT_EQ(door.com_port, 1);
    EXPECT_STREQ(door.connect_speed, "");
    EXPECT_STREQ(door.caller_name, "");
    EXPECT_EQ(door.security_level, 0);
    EXPECT_EQ(door.minutes_left, 0);
    EXPECT_EQ(door.seven_bit, 1) << "an empty graphics line is mode 0";
}

}  // namespace
