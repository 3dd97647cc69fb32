#include <gtest/gtest.h>

#include "door/common/dos_file.h"
#include "dropfile/drop_files.h"
#include "support/case_name.h"

namespace {

// Line n is door32()[n - 1]: a telnet caller on socket 5.
Lines door32()
{
    return {"2", "5", "38400", "THE BOARD 1.0", "7", "ERIKA MUSTER", "EMU", "110", "45", "1", "3"};
}

DoorOpenError read_door32(const VirtualPc& pc, const Lines& lines)
{
    return read_text(pc, TextKind::door32, crlf(lines));
}

TEST(Door32Sys, ReadsItsElevenLines)
{
    VirtualPc pc;
    ASSERT_EQ(read_door32(pc, door32()), DOOR_OPEN_OK);
    EXPECT_EQ(door.com_port, 1);
    EXPECT_STREQ(door.com_port_digit, "1");
    EXPECT_STREQ(door.connect_speed, "38400");
    EXPECT_STREQ(door.port_speed, "38400");
    EXPECT_STREQ(door.bbs_name, "THE BOARD 1.0");
    EXPECT_EQ(door.user_record_number, 7);
    EXPECT_STREQ(door.caller_name, "ERIKA MUSTER");
    EXPECT_STREQ(door.caller_first_name, "ERIKA");
    EXPECT_STREQ(door.caller_alias, "EMU");
    EXPECT_EQ(door.security_level, 110);
    EXPECT_STREQ(door.security_text, "110");
    EXPECT_EQ(door.minutes_left, 45);
    EXPECT_EQ(door.caller_ansi, 1);
    EXPECT_EQ(door.caller_colour, 1);
    EXPECT_EQ(door.ansi_capable, 1);
    EXPECT_STREQ(door.node_text, "3");
    EXPECT_EQ(door.local_display, 1);
    EXPECT_EQ(door.drop_is_text, 1);
    EXPECT_EQ(door.logon_time, clock_hhmm());
    // What the file does not have keeps its start value.
    EXPECT_STREQ(door.sysop_name, "");
    EXPECT_STREQ(door.caller_city, "");
    EXPECT_EQ(door.screen_length, 23);
}

struct CommTypeCase {
    const char* name;
    const char* line_1;
    DoorOpenError result;
    int com_port;
    const char* connect_speed;
    const char* port_speed;
};

void PrintTo(const CommTypeCase& c, std::ostream* out) { *out << c.name; }

class Door32CommType : public ::testing::TestWithParam<CommTypeCase> {};

TEST_P(Door32CommType, PicksTheLineOrRefusesTheFile)
{
    const CommTypeCase& c = GetParam();
    VirtualPc pc;
    Lines lines = door32();
    lines[0] = c.line_1;
    EXPECT_EQ(read_door32(pc, lines), c.result);
    if (c.result != DOOR_OPEN_OK) return;
    EXPECT_EQ(door.com_port, c.com_port);
    EXPECT_STREQ(door.connect_speed, c.connect_speed);
    EXPECT_STREQ(door.port_speed, c.port_speed);
    EXPECT_STREQ(door.caller_name, "ERIKA MUSTER");
    EXPECT_EQ(door.minutes_left, 45);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Door32CommType,
    ::testing::Values(CommTypeCase{"local", "0", DOOR_OPEN_OK, 0, "Local", ""},
                      CommTypeCase{"serial", "1", DOOR_OPEN_OK, 1, "38400", "38400"},
                      CommTypeCase{"telnet", "2", DOOR_OPEN_OK, 1, "38400", "38400"},
                      CommTypeCase{"trailing_blank", "2 ", DOOR_OPEN_OK, 1, "38400", "38400"},
                      CommTypeCase{"unknown_type", "3", DROP_FILE_READ_FAILED, 0, "", ""},
                      CommTypeCase{"two_digits", "22", DROP_FILE_READ_FAILED, 0, "", ""},
                      CommTypeCase{"not_a_digit", "X", DROP_FILE_READ_FAILED, 0, "", ""},
                      CommTypeCase{"empty", "", DROP_FILE_READ_FAILED, 0, "", ""}),
    CaseName());

struct EmulationCase {
    const char* name;
    const char* line_10;
    uint16_t ansi;
};

void PrintTo(const EmulationCase& c, std::ostream* out) { *out << c.name; }

class Door32Emulation : public ::testing::TestWithParam<EmulationCase> {};

TEST_P(Door32Emulation, AnsiForEveryTerminalPastAscii)
{
    const EmulationCase& c = GetParam();
    VirtualPc pc;
    Lines lines = door32();
    lines[9] = c.line_10;
    ASSERT_EQ(read_door32(pc, lines), DOOR_OPEN_OK);
    EXPECT_EQ(door.caller_ansi, c.ansi);
    EXPECT_EQ(door.caller_colour, c.ansi);
    EXPECT_EQ(door.ansi_capable, c.ansi);
}

INSTANTIATE_TEST_SUITE_P(Lines, Door32Emulation,
                         ::testing::Values(EmulationCase{"ascii", "0", 0}, EmulationCase{"ansi", "1", 1},
                                           EmulationCase{"avatar", "2", 1}, EmulationCase{"rip", "3", 1},
                                           EmulationCase{"max_graphics", "4", 1},
                                           EmulationCase{"unknown", "5", 0}, EmulationCase{"empty", "", 0}),
                         CaseName());

TEST(Door32Sys, AFileThatStopsBeforeTheMinutesIsUnreadable)
{
    for (size_t count : {1, 5, 8}) {
        SCOPED_TRACE(count);
        VirtualPc pc;
        door_session_reset();
        Lines lines = door32();
        lines.resize(count);
        EXPECT_EQ(read_door32(pc, lines), DROP_FILE_READ_FAILED);
        uint16_t handle = 0;
        EXPECT_TRUE(dos_open("C:\\DOOR32.SYS", OPEN_READ_WRITE_DENY_ALL, handle)) << "the reader left the file open";
    }
}

TEST(Door32Sys, NineLinesAreEnough)
{
    VirtualPc pc;
    Lines lines = door32();
    lines.resize(9);
    std::string bytes = crlf(lines);
    bytes.resize(bytes.size() - 2);   // and the last one without its line end
    ASSERT_EQ(read_text(pc, TextKind::door32, bytes), DOOR_OPEN_OK);
    EXPECT_EQ(door.minutes_left, 45);
    EXPECT_EQ(door.caller_ansi, 0);
    EXPECT_STREQ(door.node_text, "     ");
}

TEST(Door32Sys, LongLinesAreCutAndLinesAfterTheNodeIgnored)
{
    VirtualPc pc;
    Lines lines = door32();
    lines[2] = "115200";
    lines[3] = std::string(100, 'B');
    lines[5] = "ERIKA MARIA MUSTERMANN-SCHMIDT";
    lines[6] = "A VERY LONG ALIAS INDEED";
    lines[10] = "1234567";
    lines.push_back("NOT READ");
    ASSERT_EQ(read_door32(pc, lines), DOOR_OPEN_OK);
    EXPECT_STREQ(door.connect_speed, "11520");
    EXPECT_EQ(std::string(door.bbs_name), std::string(63, 'B'));
    EXPECT_STREQ(door.caller_name, "ERIKA MARIA MUSTERMANN-SC");
    EXPECT_STREQ(door.caller_first_name, "ERIKA");
    EXPECT_STREQ(door.caller_alias, "A VERY LONG ALI");
    EXPECT_STREQ(door.node_text, "12345");
    EXPECT_EQ(door.minutes_left, 45);
}

}  // namespace
