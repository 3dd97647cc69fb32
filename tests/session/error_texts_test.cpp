// The texts of the kit's error numbers, for what the kit really gives.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "door/common/dos_file.h"
#include "door/common/error_texts.h"
#include "door/session/open_door.h"
#include "support/virtual_pc.h"

namespace {

TEST(ErrorTexts, NameWhatTheKitsCallsGave)
{
    VirtualPc pc;
    pc.write_file("WALL.TXT", "x");
    char missing[] = "C:\\DOOR.SYS";
    EXPECT_STREQ(open_error_text(open_door(missing, nullptr)), "the drop file does not open");
    pc.write_file("ODD.TXT", "what kind of drop file is this?\r\n");
    char odd[] = "C:\\ODD.TXT";
    EXPECT_STREQ(open_error_text(open_door(odd, nullptr)), "the drop file is of no kind the door knows");

    uint16_t handle = 0;
    EXPECT_FALSE(dos_open("C:\\NONE.TXT", OPEN_READ_ONLY, handle));
    EXPECT_STREQ(dos_error_text(handle), "file not found");
    EXPECT_FALSE(dos_create_new("C:\\wall.txt", handle));
    EXPECT_STREQ(dos_error_text(handle), "file exists");
    ASSERT_TRUE(dos_open("C:\\WALL.TXT", OPEN_READ_WRITE_DENY_ALL, handle));
    uint16_t second = 0;
    EXPECT_FALSE(dos_open("C:\\WALL.TXT", OPEN_READ_ONLY_DENY_NONE, second));
    EXPECT_STREQ(dos_error_text(second), "sharing violation");
}

TEST(ErrorTexts, EveryOpenErrorHasItsOwnAndOthersAreUnknown)
{
    const int16_t errors[] = {DOOR_OPEN_OK,      DROP_FILE_OPEN_FAILED, DROP_FILE_READ_FAILED, UNKNOWN_DROP_FILE_KIND,
                              PORT_OPTION_SYNTAX, PORT_DRIVER_MISSING,   OUT_OF_MEMORY};
    std::set<std::string> texts;
    for (int16_t error : errors) {
        std::string text = open_error_text(error);
        EXPECT_NE(text, "unknown error") << error;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(errors));
    for (int16_t error : {-1, 4, 10}) EXPECT_STREQ(open_error_text(error), "unknown error") << error;
    EXPECT_STREQ(dos_error_text(0xFFFF), "unknown error");
}

}  // namespace
