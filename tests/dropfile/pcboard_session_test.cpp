// The whole program on a local PCBOARD.SYS: the file is held while the door
// runs and goes back with only the words the session keeps changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/common/dos_file.h"
#include "door/session/door_session.h"
#include "dropfile/pcboard_images.h"
#include "pc/machine.h"
#include "support/local_session.h"
#include "support/tolvar_run.h"
#include "support/virtual_pc.h"

namespace {

// One program run per test: the program's own state (its exit routine)
// lasts for the process. The caller leaves a minute after the menu appears.
void run_session_and_compare(const PcboardFile& file, size_t credit_offset, int minutes_left_word)
{
    VirtualPc pc;
    pc.write_file("PCBOARD.SYS", file.bytes);
    pc.write_file("TOLVAR.KFG", "A.TXT\r\nErster Text\r\n");
    pc.write_file("A.TXT", "Inhalt\r\n");
    type_when_shown("<ENTER> zum Weitermachen", "\r");
    pc::at_time(61'000'000, [] { type_keys("e\r"); });
    EXPECT_EQ(run_tolvar({"PCBOARD.SYS", "TOLVAR.KFG"}), 0);
    EXPECT_EQ(door.exit_reason, 0);
    uint16_t handle = 0;
    EXPECT_FALSE(dos_open("C:\\PCBOARD.SYS", OPEN_READ_ONLY_DENY_NONE, handle)) << "held while the door runs";

    pc::run_exit_routines();
    PcboardFile expected = file;
    expected.word(credit_offset, static_cast<uint16_t>(door.saved_credit_minutes));
    if (minutes_left_word >= 0) expected.word(109, static_cast<uint16_t>(minutes_left_word));
    EXPECT_EQ(pc.read_file("PCBOARD.SYS"), expected.bytes);
    EXPECT_TRUE(dos_open("C:\\PCBOARD.SYS", OPEN_READ_ONLY_DENY_NONE, handle));
}

// Layout B keeps the minutes left current in the file: 42 at the start.
TEST(PcboardSession, LayoutBGoesBackWithItsCreditAndMinutesLeft)
{
    run_session_and_compare(layout_b().put(18, "Local"), 78, 41);
}

TEST(PcboardSession, LayoutAGoesBackWithItsCredit)
{
    // The local display on, so that the prompts are there to answer.
    run_session_and_compare(layout_a().put(0, "-1").put(10, "Loca").put(84, "09:50"), 119, -1);
}

}  // namespace
