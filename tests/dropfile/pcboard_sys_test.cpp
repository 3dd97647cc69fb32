#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "door/common/dos_file.h"
#include "door/dropfile/mbf_real.h"
#include "door/dropfile/pcboard_sys.h"
#include "dropfile/pcboard_images.h"
#include "support/case_name.h"
#include "support/virtual_pc.h"

namespace {

class PcboardSys : public ::testing::Test {
protected:
    PcboardSys() { door_session_reset(); }
    DoorOpenError read(const PcboardFile& image)
    {
        pc.write_file("PCBOARD.SYS", image.bytes);
        return read_pcboard_sys("C:\\PCBOARD.SYS");
    }
    bool another_program_can_open()
    {
        uint16_t handle = 0;
        if (!dos_open("C:\\PCBOARD.SYS", OPEN_READ_ONLY_DENY_NONE, handle)) return false;
        dos_close(handle);
        return true;
    }
    VirtualPc pc;
};

TEST_F(PcboardSys, LayoutB)
{
    ASSERT_EQ(read(layout_b().put(8, " ").put(18, "Local")), DOOR_OPEN_OK);
    EXPECT_EQ(door.drop_is_pcboard, 1);
    EXPECT_EQ(door.pcboard_layout_a, 0);
    EXPECT_EQ(door.drop_is_text, 0);
    EXPECT_EQ(door.local_display, 1);
    EXPECT_EQ(door.printer_on, 0);
    EXPECT_EQ(door.page_bell_on, 1);
    EXPECT_STREQ(door.sysop_flag, " ");
    EXPECT_STREQ(door.node_chat_status, "U");
    EXPECT_EQ(door.error_correcting, 1);
    EXPECT_EQ(door.caller_colour, 1);
    EXPECT_STREQ(door.port_speed, "38400");
    EXPECT_STREQ(door.connect_speed, "Local");
    EXPECT_EQ(door.user_record_number, 7);
    EXPECT_STREQ(door.caller_first_name, "JOHN");
    EXPECT_STREQ(door.caller_password, "SECRET");
    EXPECT_EQ(door.logon_minute, 600);
    EXPECT_EQ(door.minutes_used_today, 12);
    EXPECT_STREQ(door.logon_time, "10:00");
    EXPECT_EQ(door.minutes_allowed, 60);
    EXPECT_EQ(door.conference, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(door.conferences_joined), "ABCDE");
    EXPECT_EQ(door.credit_minutes, 3);
    EXPECT_STREQ(door.language, "GER");
    EXPECT_STREQ(door.caller_name, "JOHN DOE ");
    EXPECT_EQ(door.minutes_left, 42);
    EXPECT_STREQ(door.node_text, "3");
    EXPECT_STREQ(door.event_time, "23:30");
    EXPECT_EQ(door.event_active, 1);
    EXPECT_EQ(door.event_slide, 0);
    EXPECT_EQ(door.com_port, 1);
    EXPECT_EQ(door.drop_file_size, 128);
}

struct LayoutACase {
    const char* name;
    const char* speed;
    const char* connect_speed;
    int com_port;
};

void PrintTo(const LayoutACase& c, std::ostream* out) { *out << c.name; }

class PcboardSysLayoutA : public PcboardSys, public ::testing::WithParamInterface<LayoutACase> {};

TEST_P(PcboardSysLayoutA, LayoutA)
{
    const LayoutACase& c = GetParam();
    SCOPED_TRACE(c.speed);
    door_session_reset();
    ASSERT_EQ(read(layout_a().put(10, c.speed)), DOOR_OPEN_OK);
    EXPECT_EQ(door.pcboard_layout_a, 1);
    EXPECT_STREQ(door.connect_speed, c.connect_speed);
    EXPECT_EQ(door.com_port, c.com_port);
    EXPECT_STREQ(door.caller_name, "JOHN DOE ");
    EXPECT_STREQ(door.caller_first_name, "JOHN");
    EXPECT_EQ(door.caller_colour, 1);
    EXPECT_EQ(door.user_record_number, 9);
    EXPECT_EQ(door.logon_minute, 900);
    EXPECT_EQ(door.minutes_allowed, 600);
    EXPECT_STREQ(door.logon_time, "15:00");
    EXPECT_EQ(door.conference, 4);
    EXPECT_EQ(door.conference_add_minutes, 10);
    EXPECT_EQ(door.credit_minutes, 5);
    EXPECT_STREQ(door.language, "ENG");
    EXPECT_EQ(door.error_correcting, 1);
    EXPECT_STREQ(door.node_chat_status, "A");
    EXPECT_STREQ(door.sysop_flag, "X");
    EXPECT_STREQ(door.node_text, "     ");
    write_back_drop_file();
}

INSTANTIATE_TEST_SUITE_P(Speeds, PcboardSysLayoutA,
                         ::testing::Values(LayoutACase{"local", "Loca", "Local", 0},
                                           LayoutACase{"local_in_capitals", "LOCA", "Local", 0},
                                           LayoutACase{"speed_2400", "2400", "2400", 1},
                                           LayoutACase{"rlog", "RLog", "RLog", 1}),
                         CaseName());

struct MbfCase {
    const char* name;
    std::string bytes;
    bool fits;
    int32_t whole;
};

void PrintTo(const MbfCase& c, std::ostream* out) { *out << c.name; }

class MbfReal : public ::testing::TestWithParam<MbfCase> {};

TEST_P(MbfReal, WholePart)
{
    const MbfCase& c = GetParam();
    int32_t whole = -7;
    EXPECT_EQ(mbf_whole_part(reinterpret_cast<const uint8_t*>(c.bytes.data()), whole), c.fits);
    EXPECT_EQ(whole, c.whole) << "0 when it does not fit";
}

INSTANTIATE_TEST_SUITE_P(
    Values, MbfReal,
    ::testing::Values(
        // exponent 0 is zero, whatever the mantissa
        MbfCase{"exponent_zero_is_zero", {'\x12', '\x34', '\x56', '\x00'}, true, 0},
        MbfCase{"one_half", {'\x00', '\x00', '\x00', '\x80'}, true, 0},
        MbfCase{"one", {'\x00', '\x00', '\x00', '\x81'}, true, 1},
        // -1.5 truncates toward zero
        MbfCase{"minus_one_and_a_half_truncates", {'\x00', '\x00', '\xC0', '\x81'}, true, -1},
        MbfCase{"thirty_six_thousand", mbf_36000, true, 36000},
        MbfCase{"below_two_to_the_31", {'\x00', '\x00', '\x7F', '\x9F'}, true, 2139095040},
        MbfCase{"two_to_the_31_does_not_fit", {'\x00', '\x00', '\x00', '\xA0'}, false, 0}),
    CaseName());

TEST_F(PcboardSys, OutOfRangeMbfMinutesReadAsZero)
{
    ASSERT_EQ(read(layout_a().put(76, {'\x00', '\x00', '\x00', '\xA0'}).put(72, {'\x00', '\x00', '\x00', '\x9F'})),
              DOOR_OPEN_OK);
    EXPECT_EQ(door.minutes_allowed, 0);
    EXPECT_EQ(door.logon_minute, 0) << "2^30 seconds are too many minutes for 16 bits";
}

struct FullNameCase {
    const char* name;
    const char* field;
    const char* caller_name;
};

void PrintTo(const FullNameCase& c, std::ostream* out) { *out << c.name; }

class PcboardSysFullName : public PcboardSys, public ::testing::WithParamInterface<FullNameCase> {};

TEST_P(PcboardSysFullName, FullNameKeepsABlankPerMissingWord)
{
    const FullNameCase& c = GetParam();
    SCOPED_TRACE(c.field);
    door_session_reset();
    ASSERT_EQ(read(layout_b().put(84, std::string(c.field) + std::string(25 - strlen(c.field), ' '))), DOOR_OPEN_OK);
    EXPECT_STREQ(door.caller_name, c.caller_name);
    write_back_drop_file();
}

INSTANTIATE_TEST_SUITE_P(Names, PcboardSysFullName,
                         ::testing::Values(FullNameCase{"one_word", "JOHN", "JOHN  "},
                                           FullNameCase{"two_words", "JOHN DOE", "JOHN DOE "},
                                           FullNameCase{"three_words", "JOHN Q DOE", "JOHN Q DOE"},
                                           FullNameCase{"four_words", "JOHN Q X DOE", "JOHN Q X"},
                                           FullNameCase{"one_long_word", "ABCDEFGHIJKLMNOPQRSTUVWXY",
                                                        "ABCDEFGHIJKLMNOPQRSTUVWXY"}),
                         CaseName());

struct NodeCase {
    const char* name;
    const char* what;
    PcboardFile image;
    const char* node;
};

void PrintTo(const NodeCase& c, std::ostream* out) { *out << c.name; }

class PcboardSysNode : public PcboardSys, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(PcboardSysNode, NodeNumber)
{
    const NodeCase& c = GetParam();
    SCOPED_TRACE(c.what);
    door_session_reset();
    ASSERT_EQ(read(c.image), DOOR_OPEN_OK);
    EXPECT_STREQ(door.node_text, c.node);
    write_back_drop_file();
}

INSTANTIATE_TEST_SUITE_P(
    Files, PcboardSysNode,
    ::testing::Values(
        NodeCase{"byte_111", "byte 111 of a 128-byte file", layout_b().byte(111, 3), "3"},
        NodeCase{"byte_111_is_255", "255 sends it to the last two bytes", layout_b().byte(111, 255).word(126, 12), "12"},
        NodeCase{"longer_file", "a longer file keeps it at its end", layout_b(146).byte(111, 3).word(144, 65535),
                 "65535"}),
    CaseName());

TEST_F(PcboardSys, TailOfA144ByteFile)
{
    ASSERT_EQ(read(layout_b(144).put(129, "TAILTEXT").word(137, 513).byte(139, 1).byte(140, 2).byte(141, 3).word(142, 9)),
              DOOR_OPEN_OK);
    EXPECT_EQ(door.caller_ansi, 1);
    EXPECT_EQ(door.ansi_capable, 1);
    EXPECT_STREQ(door.pcboard_tail_text, "TAILTEXT");
    EXPECT_EQ(door.pcboard_tail_word_1, 513);
    EXPECT_EQ(door.pcboard_tail_byte_1, 1);
    EXPECT_EQ(door.pcboard_tail_byte_2, 2);
    EXPECT_EQ(door.pcboard_tail_byte_3, 3);
    EXPECT_EQ(door.pcboard_tail_word_2, 9);
    EXPECT_STREQ(door.node_text, "9") << "the last two bytes, though byte 111 is 3";
}

TEST_F(PcboardSys, GraphicsSevenKeepsTheColourFlag)
{
    door.caller_colour = 1;
    ASSERT_EQ(read(layout_b().put(11, "7")), DOOR_OPEN_OK);
    EXPECT_EQ(door.seven_bit, 1);
    EXPECT_EQ(door.caller_colour, 1);
    write_back_drop_file();

    door_session_reset();
    ASSERT_EQ(read(layout_a().put(56, std::string{'7', '\0'})), DOOR_OPEN_OK);
    EXPECT_EQ(door.seven_bit, 1);
    EXPECT_EQ(door.caller_colour, 0);
}

// With every flag set beforehand: colour is set outright from the graphics
// byte, while caller_ansi and ansi_capable are only raised.
struct FlagsSetCase {
    const char* name;
    const char* what;
    PcboardFile image;
    uint16_t colour, seven_bit;
};

void PrintTo(const FlagsSetCase& c, std::ostream* out) { *out << c.name; }

class PcboardSysFlagsSet : public PcboardSys, public ::testing::WithParamInterface<FlagsSetCase> {};

TEST_P(PcboardSysFlagsSet, GraphicsAndAnsiBytesAfterFlagsSet)
{
    const FlagsSetCase& c = GetParam();
    SCOPED_TRACE(c.what);
    door_session_reset();
    door.caller_colour = door.caller_ansi = door.ansi_capable = door.seven_bit = 1;
    ASSERT_EQ(read(c.image), DOOR_OPEN_OK);
    EXPECT_EQ(door.caller_colour, c.colour);
    EXPECT_EQ(door.seven_bit, c.seven_bit);
    EXPECT_EQ(door.caller_ansi, 1);
    EXPECT_EQ(door.ansi_capable, 1);
    write_back_drop_file();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PcboardSysFlagsSet,
    ::testing::Values(FlagsSetCase{"layout_b_n", "layout B, N", layout_b(130).put(11, "N").byte(128, 0), 0, 1},
                      FlagsSetCase{"layout_a_blank_zero", "layout A, blank zero", layout_a().put(56, " 0"), 0, 1}),
    CaseName());

struct UnreadableCase {
    const char* name;
    const char* what;
    std::string bytes;
    DoorOpenError error;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class PcboardSysUnreadable : public PcboardSys, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(PcboardSysUnreadable, UnreadableFilesFailAndStayAsTheyWere)
{
    const UnreadableCase& c = GetParam();
    SCOPED_TRACE(c.what);
    door_session_reset();
    PcboardFile image(0);
    image.bytes = c.bytes;
    EXPECT_EQ(read(image), c.error);
    EXPECT_EQ(pc.read_file("PCBOARD.SYS"), c.bytes);
    EXPECT_TRUE(another_program_can_open());
}

INSTANTIATE_TEST_SUITE_P(
    Files, PcboardSysUnreadable,
    ::testing::Values(
        UnreadableCase{"empty", "empty", "", DROP_FILE_READ_FAILED},
        UnreadableCase{"bytes_9_to_28_blank", "bytes 9 to 28 blank", layout_b().put(9, std::string(20, ' ')).bytes,
                       DROP_FILE_READ_FAILED},
        UnreadableCase{"blank_first_name_layout_b", "blank first name, layout B", layout_b().put(25, " JOHN").bytes,
                       DROP_FILE_READ_FAILED},
        UnreadableCase{"blank_first_name_layout_a", "blank first name, layout A", layout_a().put(41, "    ").bytes,
                       DROP_FILE_READ_FAILED},
        UnreadableCase{"too_short_for_the_test_bytes", "too short for the test bytes", layout_b().bytes.substr(0, 28),
                       DROP_FILE_READ_FAILED},
        UnreadableCase{"too_short_for_a_first_name", "too short for a first name", layout_a().bytes.substr(0, 50),
                       DROP_FILE_READ_FAILED}),
    CaseName());

TEST_F(PcboardSys, MissingOrTooLargeFilesAndNoMemoryFailAndStayAsTheyWere)
{
    EXPECT_EQ(read_pcboard_sys("C:\\MISSING\\PCBOARD.SYS"), DROP_FILE_OPEN_FAILED);
    EXPECT_EQ(read(layout_b(65536)), OUT_OF_MEMORY) << "more than one block holds";
    EXPECT_TRUE(another_program_can_open());
    pc::set_memory_limit(0);
    EXPECT_EQ(read(layout_b()), OUT_OF_MEMORY);
    EXPECT_TRUE(another_program_can_open());
}

TEST_F(PcboardSys, ShortFilesLeaveMissingFieldsAlone)
{
    PcboardFile short_b = layout_b().byte(111, 255).word(118, 77);
    short_b.bytes.resize(120);
    ASSERT_EQ(read(short_b), DOOR_OPEN_OK);
    EXPECT_STREQ(door.node_text, "77") << "the last two bytes of the 120 there are";
    EXPECT_EQ(door.event_slide, 0);
    EXPECT_EQ(door.com_port, 0);
    EXPECT_EQ(door.ansi_capable, 0);
    write_back_drop_file();

    door_session_reset();
    PcboardFile short_a = layout_a();
    short_a.bytes.resize(60);
    ASSERT_EQ(read(short_a), DOOR_OPEN_OK);
    EXPECT_STREQ(door.caller_first_name, "JOHN");
    EXPECT_EQ(door.minutes_allowed, 0);
    door.saved_credit_minutes = 5;
    write_back_drop_file();
    EXPECT_EQ(pc.read_file("PCBOARD.SYS"), short_a.bytes) << "no credit word in a file too short for it";
}

TEST_F(PcboardSys, HeldExclusivelyUntilWrittenBack)
{
    ASSERT_EQ(read(layout_b()), DOOR_OPEN_OK);
    EXPECT_FALSE(another_program_can_open());
    write_back_drop_file();
    EXPECT_TRUE(another_program_can_open());
}

struct WriteBackCase {
    const char* name;
    const char* what;
    PcboardFile image;
    size_t credit_offset;
};

void PrintTo(const WriteBackCase& c, std::ostream* out) { *out << c.name; }

class PcboardSysWriteBack : public PcboardSys, public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(PcboardSysWriteBack, WriteBackChangesOnlyTheCreditAndTheSessionsBytes)
{
    const WriteBackCase& c = GetParam();
    SCOPED_TRACE(c.what);
    door_session_reset();
    ASSERT_EQ(read(c.image), DOOR_OPEN_OK);
    // What time supervision and the console do meanwhile: credit set aside
    // and 3 minutes added, a toggle rewritten.
    door.saved_credit_minutes = door.credit_minutes;
    door.credit_minutes = 3;
    door.drop_file_image[0] = '-';
    door.drop_file_image[1] = '1';
    int16_t credit = door.saved_credit_minutes + 3;
    write_back_drop_file();

    std::string expected = PcboardFile(c.image).put(0, "-1").word(c.credit_offset, uint16_t(credit)).bytes;
    EXPECT_EQ(pc.read_file("PCBOARD.SYS"), expected);
    EXPECT_EQ(door.saved_credit_minutes, credit);
    EXPECT_EQ(door.credit_minutes, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PcboardSysWriteBack,
                         ::testing::Values(WriteBackCase{"layout_a", "layout A", layout_a(), 119},
                                           WriteBackCase{"layout_b", "layout B", layout_b(130), 78}),
                         CaseName());

// A file-size limit (`ulimit -f`) the image does not fit under: the kernel
// refuses the write (limit 0) or takes only what fits (limit 100 of 128
// bytes). Either way the write-back fails and the BBS's file stays as it was.
struct LimitedWriteBackCase {
    const char* name;
    rlim_t limit;
};

void PrintTo(const LimitedWriteBackCase& c, std::ostream* out) { *out << c.name; }

class PcboardSysUnderAFileSizeLimit : public PcboardSys, public ::testing::WithParamInterface<LimitedWriteBackCase> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before_), 0);
        signal_before_ = signal(SIGXFSZ, SIG_IGN);   // as the program runs: a failed write, no signal
    }
    void TearDown() override
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        signal(SIGXFSZ, signal_before_);
    }
    rlimit before_{};
    void (*signal_before_)(int) = SIG_DFL;
};

TEST_P(PcboardSysUnderAFileSizeLimit, FailsAndLeavesTheOldFileIntact)
{
    PcboardFile image = layout_b();
    ASSERT_EQ(read(image), DOOR_OPEN_OK);
    door.drop_file_image[0] = ' ';   // the sysop switched the local display off
    door.drop_file_image[1] = '0';
    door.credit_minutes = 9;
    rlimit limited{GetParam().limit, before_.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool written = write_back_drop_file();
    setrlimit(RLIMIT_FSIZE, &before_);
    EXPECT_FALSE(written);
    EXPECT_EQ(pc.read_file("PCBOARD.SYS"), image.bytes);
    EXPECT_TRUE(another_program_can_open()) << "the file is given back all the same";
}

INSTANTIATE_TEST_SUITE_P(Limits, PcboardSysUnderAFileSizeLimit,
                         ::testing::Values(LimitedWriteBackCase{"nothing_may_be_written", 0},
                                           LimitedWriteBackCase{"only_part_fits", 100}),
                         CaseName());

}  // namespace
