#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "door/common/dos_file.h"
#include "door/dropfile/mbf_real.h"
#include "door/dropfile/pcboard_sys.h"
#include "dropfile/pcboard_images.h"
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

TEST_F(PcboardSys, LayoutA)
{
    struct Case {
        const char* speed;
        const char* connect_speed;
        int com_port;
    } cases[] = {{"Loca", "Local", 0}, {"LOCA", "Local", 0}, {"2400", "2400", 1}, {"RLog", "RLog", 1}};
    for (const Case& c : cases) {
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
        write_back_drop_file();   // gives the file back for the next case
    }
}

TEST(MbfReal, WholePart)
{
    struct Case {
        std::string bytes;
        bool fits;
        int32_t whole;
    } cases[] = {
        {{'\x12', '\x34', '\x56', '\x00'}, true, 0},      // exponent 0 is zero, whatever the mantissa
        {{'\x00', '\x00', '\x00', '\x80'}, true, 0},      // 0.5
        {{'\x00', '\x00', '\x00', '\x81'}, true, 1},
        {{'\x00', '\x00', '\xC0', '\x81'}, true, -1},     // -1.5 truncates toward zero
        {mbf_36000, true, 36000},
        {{'\x00', '\x00', '\x7F', '\x9F'}, true, 2139095040},
        {{'\x00', '\x00', '\x00', '\xA0'}, false, 0},     // 2^31
    };
    for (const Case& c : cases) {
        int32_t whole = -7;
        EXPECT_EQ(mbf_whole_part(reinterpret_cast<const uint8_t*>(c.bytes.data()), whole), c.fits);
        EXPECT_EQ(whole, c.whole) << "0 when it does not fit";
    }
}

TEST_F(PcboardSys, OutOfRangeMbfMinutesReadAsZero)
{
    ASSERT_EQ(read(layout_a().put(76, {'\x00', '\x00', '\x00', '\xA0'}).put(72, {'\x00', '\x00', '\x00', '\x9F'})),
              DOOR_OPEN_OK);
    EXPECT_EQ(door.minutes_allowed, 0);
    EXPECT_EQ(door.logon_minute, 0) << "2^30 seconds are too many minutes for 16 bits";
}

TEST_F(PcboardSys, FullNameKeepsABlankPerMissingWord)
{
    struct Case {
        const char* field;
        const char* name;
    } cases[] = {
        {"JOHN", "JOHN  "},
        {"JOHN DOE", "JOHN DOE "},
        {"JOHN Q DOE", "JOHN Q DOE"},
        {"JOHN Q X DOE", "JOHN Q X"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        door_session_reset();
        ASSERT_EQ(read(layout_b().put(84, std::string(c.field) + std::string(25 - strlen(c.field), ' '))), DOOR_OPEN_OK);
        EXPECT_STREQ(door.caller_name, c.name);
        write_back_drop_file();
    }
}

TEST_F(PcboardSys, NodeNumber)
{
    struct Case {
        const char* what;
        PcboardFile image;
        const char* node;
    } cases[] = {
        {"byte 111 of a 128-byte file", layout_b().byte(111, 3), "3"},
        {"255 sends it to the last two bytes", layout_b().byte(111, 255).word(126, 12), "12"},
        {"a longer file keeps it at its end", layout_b(146).byte(111, 3).word(144, 65535), "65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        door_session_reset();
        ASSERT_EQ(read(c.image), DOOR_OPEN_OK);
        EXPECT_STREQ(door.node_text, c.node);
        write_back_drop_file();
    }
}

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
TEST_F(PcboardSys, GraphicsAndAnsiBytesAfterFlagsSet)
{
    struct Case {
        const char* what;
        PcboardFile image;
        uint16_t colour, seven_bit;
    } cases[] = {
        {"layout B, N", layout_b(130).put(11, "N").byte(128, 0), 0, 1},
        {"layout A, blank zero", layout_a().put(56, " 0"), 0, 1},
    };
    for (const Case& c : cases) {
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
}

TEST_F(PcboardSys, UnreadableFilesFailAndStayAsTheyWere)
{
    struct Case {
        const char* what;
        std::string bytes;
        DoorOpenError error;
    } cases[] = {
        {"empty", "", DROP_FILE_READ_FAILED},
        {"bytes 9 to 28 blank", layout_b().put(9, std::string(20, ' ')).bytes, DROP_FILE_READ_FAILED},
        {"blank first name, layout B", layout_b().put(25, " JOHN").bytes, DROP_FILE_READ_FAILED},
        {"blank first name, layout A", layout_a().put(41, "    ").bytes, DROP_FILE_READ_FAILED},
        {"too short for the test bytes", layout_b().bytes.substr(0, 28), DROP_FILE_READ_FAILED},
        {"too short for a first name", layout_a().bytes.substr(0, 50), DROP_FILE_READ_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        door_session_reset();
        PcboardFile image(0);
        image.bytes = c.bytes;
        EXPECT_EQ(read(image), c.error);
        EXPECT_EQ(pc.read_file("PCBOARD.SYS"), c.bytes);
        EXPECT_TRUE(another_program_can_open());
    }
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

TEST_F(PcboardSys, WriteBackChangesOnlyTheCreditAndTheSessionsBytes)
{
    struct Case {
        const char* what;
        PcboardFile image;
        size_t credit_offset;
    } cases[] = {
        {"layout A", layout_a(), 119},
        {"layout B", layout_b(130), 78},
    };
    for (const Case& c : cases) {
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
}

}  // namespace
