#include <gtest/gtest.h>

#include <cstring>

#include "dropfile/drop_files.h"
#include "support/case_name.h"

namespace {

// The 52 lines, numbered as the BBS numbers them: line n is door_sys()[n - 1].
Lines door_sys()
{
    return {"COM2:", "14400", "8", "3", "38400", "Y", "N", "Y", "N", "JOHN DOE", "HAMBURG", "040 123456",
            "040 654321", "SECRET", "110", "57", "03-15-94", "2700", "45", "GR", "24", "Y", "1,2,3", "2",
            "12-31-99", "1", "Z", "10", "20", "300", "1000", "01-02-70", "C:\\MAIN", "C:\\GEN", "SAM SYSOP",
            "JD", "23:30", "Y", "Y", "N", "7", "15", "03-14-94", "23:59", "22:00", "20", "4", "111", "222",
            "A COMMENT", "5", "6"};
}

DoorOpenError read_door_sys(const VirtualPc& pc, const Lines& lines)
{
    return read_text(pc, TextKind::door_sys, crlf(lines));
}

TEST(DoorSys, FiftyTwoLines)
{
    VirtualPc pc;
    ASSERT_EQ(read_door_sys(pc, door_sys()), DOOR_OPEN_OK);
    EXPECT_EQ(door.drop_is_door_sys, 1);
    EXPECT_EQ(door.com_port, 2);
    EXPECT_STREQ(door.connect_speed, "14400");
    EXPECT_EQ(door.data_bits, '8');
    EXPECT_STREQ(door.node_text, "3");
    EXPECT_STREQ(door.port_speed, "38400");
    EXPECT_EQ(door.local_display, 1);
    EXPECT_EQ(door.printer_on, 0);
    EXPECT_EQ(door.page_bell_on, 1);
    EXPECT_EQ(door.caller_alarm_on, 0);
    EXPECT_STREQ(door.caller_name, "JOHN DOE");
    EXPECT_STREQ(door.caller_first_name, "JOHN");
    EXPECT_STREQ(door.caller_data_phone, "040 654321");
    EXPECT_STREQ(door.caller_password, "SECRET");
    EXPECT_EQ(door.security_level, 110);
    EXPECT_EQ(door.times_on, 57);
    EXPECT_STREQ(door.last_date_on, "940315");
    EXPECT_STREQ(door.seconds_left_text, "2700");
    EXPECT_EQ(door.minutes_left, 45);
    EXPECT_EQ(door.screen_length, 24);
    EXPECT_EQ(door.expert_mode, 1);
    ASSERT_NE(door.conference_list, nullptr);
    EXPECT_STREQ(door.conference_list, "1,2,3");
    EXPECT_EQ(door.conference, 2);
    EXPECT_STREQ(door.expiration_date, "991231");
    EXPECT_EQ(door.user_record_number, 1);
    EXPECT_EQ(door.download_kb_limit, 1000);
    EXPECT_STREQ(door.sysop_name, "SAM SYSOP");
    EXPECT_STREQ(door.caller_alias, "JD");
    EXPECT_STREQ(door.event_time, "23:30");
    EXPECT_EQ(door.error_correcting, 1);
    EXPECT_EQ(door.ansi_capable, 1);
    EXPECT_EQ(door.record_locking, 0);
    EXPECT_EQ(door.credit_minutes, 15);
    EXPECT_EQ(door.logon_time, clock_hhmm()) << "the door's start, not line 44";
    EXPECT_STREQ(door.last_call_time, "22:00");
    EXPECT_STREQ(door.caller_comment, "A COMMENT");
    EXPECT_STREQ(door.messages_left_text, "6");
}

struct ShortFormCase {
    const char* name;
    const char* what;
    size_t lines;
    bool final_crlf;
    const char* download_limit_line;
    const char* sysop_name;
    const char* alias;
};

void PrintTo(const ShortFormCase& c, std::ostream* out) { *out << c.name; }

class DoorSysShortForm : public ::testing::TestWithParam<ShortFormCase> {};

TEST_P(DoorSysShortForm, ShortFormsStopAtTheirLastLine)
{
    const ShortFormCase& c = GetParam();
    SCOPED_TRACE(c.what);
    VirtualPc pc;
    door_session_reset();
    // Lines the reader goes on to but the file lacks read as empty, so
    // these show where it stopped.
    strcpy(door.sysop_name, "OLD");
    strcpy(door.caller_alias, "OLD");
    Lines lines = door_sys();
    lines.resize(c.lines);
    std::string bytes = crlf(lines);
    if (!c.final_crlf) bytes.resize(bytes.size() - 2);
    ASSERT_EQ(read_text(pc, TextKind::door_sys, bytes), DOOR_OPEN_OK);
    EXPECT_EQ(door.download_kb_limit, 1000);
    EXPECT_STREQ(door.sysop_name, c.sysop_name);
    EXPECT_STREQ(door.caller_alias, c.alias);
    EXPECT_EQ(door.credit_minutes, 0);
    EXPECT_EQ(door.drop_line_count, c.final_crlf ? c.lines : c.lines - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DoorSysShortForm,
    ::testing::Values(
        ShortFormCase{"lines_31", "31 lines", 31, true, "1000", "OLD", "OLD"},
        ShortFormCase{"lines_35", "35 lines", 35, true, "1000", "SAM SYSOP", "OLD"},
        ShortFormCase{"lines_31_without_last_cr_lf", "31 lines without the last CR LF read on as a long file", 31,
                      false, "1000", "", ""},
        ShortFormCase{"lines_33_read_on_to_line_52", "33 lines read on to line 52", 33, true, "1000", "", ""}),
    CaseName());

TEST(DoorSys, LocalPortSkipsTheSpeedLine)
{
    VirtualPc pc;
    Lines lines = door_sys();
    lines[0] = "COM0:";
    ASSERT_EQ(read_door_sys(pc, lines), DOOR_OPEN_OK);
    EXPECT_EQ(door.com_port, 0);
    EXPECT_STREQ(door.connect_speed, "Local");
    EXPECT_EQ(door.data_bits, '8');
    EXPECT_STREQ(door.node_text, "3");
    EXPECT_STREQ(door.caller_name, "JOHN DOE");
}

struct DateCase {
    const char* name;
    const char* line;
    const char* date;
};

void PrintTo(const DateCase& c, std::ostream* out) { *out << c.name; }

class DoorSysDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(DoorSysDate, DateLines)
{
    const DateCase& c = GetParam();
    SCOPED_TRACE(c.line);
    VirtualPc pc;
    door_session_reset();
    Lines lines = door_sys();
    lines[16] = c.line;
    lines[24] = c.line;
    ASSERT_EQ(read_door_sys(pc, lines), DOOR_OPEN_OK);
    EXPECT_STREQ(door.last_date_on, c.date);
    EXPECT_STREQ(door.expiration_date, c.date);
    EXPECT_STREQ(door.seconds_left_text, "2700");
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DoorSysDate,
    ::testing::Values(DateCase{"dashes", "03-15-94", "940315"},
                      DateCase{"slashes", "03/15/94", "940315"},
                      // the century as today's BBS packages write it
                      DateCase{"slashes_with_century", "03/15/1994", "940315"},
                      DateCase{"dashes_with_century", "12-31-2024", "241231"},
                      DateCase{"year_2000", "01/02/2000", "000102"},
                      DateCase{"single_digit_month_and_day", "3-5-94", "940305"},
                      // no year: no date
                      DateCase{"no_year", "03-15", ""},
                      DateCase{"empty", "", ""}),
    CaseName());

// `before` is what the three flags held: caller_ansi is only ever raised
// here, colour and 7-bit text are set outright.
struct GraphicsCase {
    const char* name;
    const char* line;
    uint16_t before;
    uint16_t colour, ansi, seven_bit;
};

void PrintTo(const GraphicsCase& c, std::ostream* out) { *out << c.name; }

class DoorSysGraphics : public ::testing::TestWithParam<GraphicsCase> {};

TEST_P(DoorSysGraphics, GraphicsLine)
{
    const GraphicsCase& c = GetParam();
    SCOPED_TRACE(std::string(c.line) + (c.before != 0 ? " after flags set" : ""));
    VirtualPc pc;
    door_session_reset();
    door.caller_colour = door.caller_ansi = door.seven_bit = c.before;
    Lines lines = door_sys();
    lines.resize(31);   // line 39 would raise caller_ansi as well
    lines[19] = c.line;
    ASSERT_EQ(read_door_sys(pc, lines), DOOR_OPEN_OK);
    EXPECT_EQ(door.caller_colour, c.colour);
    EXPECT_EQ(door.caller_ansi, c.ansi);
    EXPECT_EQ(door.seven_bit, c.seven_bit);
    EXPECT_EQ(door.screen_length, 24);
}

INSTANTIATE_TEST_SUITE_P(Modes, DoorSysGraphics,
                         ::testing::Values(GraphicsCase{"gr", "GR", 0, 1, 1, 0},
                                           GraphicsCase{"ng", "NG", 0, 0, 0, 0},
                                           GraphicsCase{"seven_e", "7E", 0, 0, 0, 1},
                                           GraphicsCase{"seven_e_after_flags_set", "7E", 1, 0, 1, 1},
                                           GraphicsCase{"gr_after_flags_set", "GR", 1, 1, 1, 0},
                                           // no second character: neither colour nor 7-bit
                                           GraphicsCase{"g_alone", "G", 0, 0, 0, 0}),
                         CaseName());

// Line 39 sets ansi_capable outright and only ever raises caller_ansi.
struct AnsiCase {
    const char* name;
    const char* line;
    uint16_t before;
    uint16_t ansi_capable, ansi;
};

void PrintTo(const AnsiCase& c, std::ostream* out) { *out << c.name; }

class DoorSysAnsi : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(DoorSysAnsi, AnsiLine)
{
    const AnsiCase& c = GetParam();
    SCOPED_TRACE(std::string(c.line) + (c.before != 0 ? " after flags set" : ""));
    VirtualPc pc;
    door_session_reset();
    door.ansi_capable = door.caller_ansi = c.before;
    Lines lines = door_sys();
    lines[19] = "NG";   // line 20 raises nothing
    lines[38] = c.line;
    ASSERT_EQ(read_door_sys(pc, lines), DOOR_OPEN_OK);
    EXPECT_EQ(door.ansi_capable, c.ansi_capable);
    EXPECT_EQ(door.caller_ansi, c.ansi);
    EXPECT_EQ(door.record_locking, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DoorSysAnsi,
                         ::testing::Values(AnsiCase{"yes", "Y", 0, 1, 1},
                                           AnsiCase{"no", "N", 0, 0, 0},
                                           AnsiCase{"no_after_flags_set", "N", 1, 0, 1}),
                         CaseName());

TEST(DoorSys, LinesOfUnexpectedLengthDoNotShiftLaterFields)
{
    VirtualPc pc;
    Lines lines = door_sys();
    lines[0] = "COM2";      // no colon
    lines[2] = "";          // empty data bits
    lines[5] = "YES";       // flags longer than one character
    lines[6] = "";
    lines[9] = "ABCDEFGHIJKLMNOPQRST";
    lines[19] = "GRAPHICS";
    ASSERT_EQ(read_door_sys(pc, lines), DOOR_OPEN_OK);
    EXPECT_STREQ(door.connect_speed, "14400");
    EXPECT_EQ(door.data_bits, 0);
    EXPECT_STREQ(door.node_text, "3");
    EXPECT_EQ(door.local_display, 1);
    EXPECT_EQ(door.printer_on, 0);
    EXPECT_EQ(door.page_bell_on, 1);
    EXPECT_STREQ(door.caller_name, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(door.caller_first_name, "ABCDEFGHIJKLMN");
    EXPECT_EQ(door.caller_colour, 1);
    EXPECT_EQ(door.screen_length, 24);
    EXPECT_STREQ(door.sysop_name, "SAM SYSOP");
}

}  // namespace
