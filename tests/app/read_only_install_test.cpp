// The door installed as the README lays it out: its folder copied by root,
// the BBS running the door as its own user, which may read the welcome
// screen, the help and the texts and write none of them.
#include <gtest/gtest.h>

#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

TEST(ReadOnlyInstall, ShowsTheWelcomeTheHelpAndATextItMayOnlyRead)
{
    DoorLaunch launch;
    launch.files = reading_room_files("Der erste Text.\r\n");
    launch.environment = {"TOLVAR_COM1=stdio", "TOLVAR_SCREEN=none"};
    launch.descriptors[1] = -1;
    launch.files_only_readable = true;
    DoorProcess door(launch);
    Caller caller(door.stdout_fd(), door.stdin_fd());

    ASSERT_TRUE(caller.wait_for("Willkommen!")) << caller.text();
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("H\r");
    ASSERT_TRUE(caller.wait_for("Hilfe.")) << caller.text();
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    ASSERT_TRUE(read_text_and_leave(caller, "Der erste Text.")) << caller.text();
    EXPECT_EQ(caller.text().find("Unable to open file"), std::string::npos) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    // The files are as they were installed.
    for (const auto& [name, bytes] : launch.files) EXPECT_EQ(door.read(name), bytes) << name;
}

}  // namespace
