// Loading and line splitting, failures and the common finish, seen through
// the three-line GENERIC.SYS (sysop name, port, minutes left).
#include <gtest/gtest.h>

#include "door/common/dos_file.h"
#include "pc/pc.h"
#include "dropfile/drop_files.h"
#include "support/case_name.h"

namespace {

struct SplitCase {
    const char* name;
    std::string bytes;
    int line_ends;
    const char* sysop_name;
    const char* minutes_text;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class LineSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, EndsLinesAtCrLfLfAndCr)
{
    const SplitCase& c = GetParam();
    VirtualPc pc;
    ASSERT_EQ(read_text(pc, TextKind::generic, c.bytes), DOOR_OPEN_OK);
    EXPECT_EQ(door.drop_line_count, c.line_ends);
    EXPECT_STREQ(door.sysop_name, c.sysop_name);
    EXPECT_STREQ(door.minutes_left_text, c.minutes_text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineSplitting,
    ::testing::Values(
        SplitCase{"cr_lf_after_every_line", "SYSOP\r\nCOM2:\r\n45\r\n", 3, "SYSOP", "45"},
        SplitCase{"no_final_line_end", "SYSOP\r\nCOM2:\r\n45", 2, "SYSOP", "45"},
        SplitCase{"a_lone_cr_at_the_very_end_ends_the_line", "SYSOP\r\nCOM2:\r\n45\r", 3, "SYSOP", "45"},
        SplitCase{"lf_only_lines", "SYSOP\nCOM2:\n45\n", 3, "SYSOP", "45"},
        SplitCase{"cr_only_lines", "SYSOP\rCOM2:\r45\r", 3, "SYSOP", "45"},
        SplitCase{"mixed_line_ends", "SYSOP\nCOM2:\r\n45\r", 3, "SYSOP", "45"},
        // LF CR is two line ends, the second one closing an empty line.
        SplitCase{"lf_cr_is_two_line_ends", "SYSOP\n\rCOM2:\r\n45\r\n", 4, "SYSOP", "COM2:"},
        SplitCase{"byte_order_mark_is_skipped", "\xEF\xBB\xBFSYSOP\r\nCOM2:\r\n45\r\n", 3, "SYSOP", "45"},
        SplitCase{"a_byte_order_mark_inside_stays", "SYSOP\xEF\xBB\xBF\r\nCOM2:\r\n45\r\n", 3,
                  "SYSOP\xEF\xBB\xBF", "45"},
        SplitCase{"part_of_a_byte_order_mark_stays", "\xEF\xBBSYSOP\r\nCOM2:\r\n45\r\n", 3, "\xEF\xBBSYSOP", "45"},
        SplitCase{"the_end_mark_ends_the_data", "SYSOP\r\nCOM2:\r\n4\x1A" "5\r\n6\r\n", 2, "SYSOP", "4"},
        SplitCase{"nothing_behind_the_end_mark_counts", "SYSOP\r\nCOM2:\r\n45\r\n\x1A\r\n\r\n", 3, "SYSOP", "45"}),
    CaseName());

TEST(TextDropFile, FailuresReportTheirCodeAndGiveTheFileBack)
{
    VirtualPc pc;
    EXPECT_EQ(read_text_drop_file("C:\\GENERIC.SYS"), DROP_FILE_OPEN_FAILED);
    EXPECT_EQ(read_text(pc, TextKind::generic, ""), DROP_FILE_READ_FAILED);
    EXPECT_EQ(read_text(pc, TextKind::generic, std::string(65534, 'x')), OUT_OF_MEMORY) << "more than one block holds";
    pc::set_memory_limit(0);
    EXPECT_EQ(read_text(pc, TextKind::generic, "SYSOP\r\nCOM2:\r\n45\r\n"), OUT_OF_MEMORY);
    EXPECT_EQ(door.drop_file_image, nullptr);
    uint16_t handle = 0;
    EXPECT_TRUE(dos_open("C:\\GENERIC.SYS", OPEN_READ_WRITE_DENY_ALL, handle)) << "the reader left the file open";
}

struct ConferenceCase {
    const char* name;
    TextKind kind;
    size_t conference_line;
};

void PrintTo(const ConferenceCase& c, std::ostream* out) { *out << c.name; }

class TextDropFileConferenceList : public ::testing::TestWithParam<ConferenceCase> {};

TEST_P(TextDropFileConferenceList, NoMemoryForTheConferenceListFailsAndGivesAllBack)
{
    const ConferenceCase& c = GetParam();
    VirtualPc pc;
    door_session_reset();
    Lines lines(40, "1");
    lines[c.conference_line - 1] = "1,2,3,4,5,6,7,8,9";
    std::string bytes = crlf(lines);
    pc::set_memory_limit(bytes.size() + 2);   // the file's buffer, nothing more
    EXPECT_EQ(read_text(pc, c.kind, bytes), OUT_OF_MEMORY);
    EXPECT_EQ(door.conference_list, nullptr);
    void* again = allocate_memory(static_cast<uint16_t>(bytes.size() + 2));
    EXPECT_NE(again, nullptr) << "the buffer was not given back";
    uint16_t handle = 0;
    EXPECT_TRUE(dos_open(c.kind == TextKind::door_sys ? "C:\\DOOR.SYS" : "C:\\CALLINFO.BBS",
                         OPEN_READ_WRITE_DENY_ALL, handle));
}

INSTANTIATE_TEST_SUITE_P(Files, TextDropFileConferenceList,
                         ::testing::Values(ConferenceCase{"door_sys", TextKind::door_sys, 23},
                                           ConferenceCase{"callinfo", TextKind::callinfo, 12}),
                         CaseName());

// A BBS may still have its drop file open while the door starts: the reader
// neither asks for writing nor denies the BBS anything.
struct HeldCase {
    const char* name;
    const char* what;
    uint8_t bbs_open_mode;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class TextDropFileHeld : public ::testing::TestWithParam<HeldCase> {};

TEST_P(TextDropFileHeld, ReadsWhileTheBbsStillHoldsTheFile)
{
    const HeldCase& c = GetParam();
    SCOPED_TRACE(c.what);
    VirtualPc pc;
    door_session_reset();
    pc.write_file("GENERIC.SYS", "SYSOP\r\nCOM2:\r\n45\r\n");
    uint16_t bbs_handle = 0;
    ASSERT_TRUE(dos_open("C:\\GENERIC.SYS", c.bbs_open_mode, bbs_handle));
    door.drop_is_generic = 1;
    EXPECT_EQ(read_text_drop_file("C:\\GENERIC.SYS"), DOOR_OPEN_OK);
    EXPECT_EQ(door.minutes_left, 45);
    dos_close(bbs_handle);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TextDropFileHeld,
    ::testing::Values(HeldCase{"read_write_nothing_denied", "held for reading and writing, nothing denied", 0x42},
                      HeldCase{"read_writing_denied", "held for reading, writing denied", 0x20}),
    CaseName());

TEST(TextDropFile, CommonFinishKeepsNothingOfTheFile)
{
    VirtualPc pc;
    ASSERT_EQ(read_text(pc, TextKind::generic, "SYSOP\r\nCOM2:\r\n45\r\n"), DOOR_OPEN_OK);
    EXPECT_EQ(door.drop_is_text, 1);
    EXPECT_EQ(door.drop_is_pcboard, 0);
    EXPECT_EQ(door.pcboard_layout_a, 0);
    EXPECT_EQ(door.local_display, 1);
    EXPECT_EQ(door.drop_file_image, nullptr);
    EXPECT_EQ(door.logon_time, clock_hhmm()) << "the moment the door read the file";
    uint16_t handle = 0;
    EXPECT_TRUE(dos_open("C:\\GENERIC.SYS", OPEN_READ_WRITE_DENY_ALL, handle));
}

struct PortLineCase {
    const char* name;
    const char* port_line;
    int com_port;
    const char* connect_speed;
};

void PrintTo(const PortLineCase& c, std::ostream* out) { *out << c.name; }

class TextDropFileGenericPort : public ::testing::TestWithParam<PortLineCase> {};

TEST_P(TextDropFileGenericPort, GenericSysPortLine)
{
    const PortLineCase& c = GetParam();
    SCOPED_TRACE(c.port_line);
    VirtualPc pc;
    door_session_reset();
    ASSERT_EQ(read_text(pc, TextKind::generic, crlf({"SYSOP NAME IS LONGER", c.port_line, "45"})), DOOR_OPEN_OK);
    EXPECT_EQ(door.com_port, c.com_port);
    EXPECT_STREQ(door.connect_speed, c.connect_speed);
    EXPECT_STREQ(door.sysop_name, "SYSOP NAME IS L");
    EXPECT_EQ(door.minutes_left, 45);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, TextDropFileGenericPort,
    ::testing::Values(PortLineCase{"com0_with_colon", "COM0:", 0, "Local"},
                      PortLineCase{"com2_with_colon", "COM2:", 2, ""},
                      // without its colon the minutes still come from line 3
                      PortLineCase{"com2_without_colon", "COM2", 2, ""},
                      // no digit: no port
                      PortLineCase{"empty_no_port", "", 0, "Local"}),
    CaseName());

}  // namespace
