// A caller on a terminal: the BBS runs the door on a pseudo-terminal and
// hands it over as the line (fd:0), or as standard input and output with
// standard error on the same terminal. Nothing of the sysop's console may
// reach that terminal: not the screen, not the transcript, and above all
// not the sysop's keys.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "dropfile/pcboard_images.h"
#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

size_t count(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

TEST(CallerOnATerminal, NeverGetsTheSysopsScreenOrKeys)
{
    Pty pty;
    DoorLaunch launch;
    launch.files = reading_room_files("Ein kurzer Text.\r\n");
    launch.files.erase("DORINFO1.DEF");
    launch.files["PCBOARD.SYS"] = layout_b().bytes;
    // The sysop's shell, should F5 ever reach the door, leaves a mark.
    launch.files["shell.sh"] = "#!/bin/sh\ntouch SHELL_RAN\n";
    launch.arguments = {"PCBOARD.SYS", "TOLVAR.KFG"};
    launch.environment = {"TOLVAR_COM1=fd:0", "TERM=xterm", "COMSPEC=./shell.sh"};
    for (int n = 0; n < 3; ++n) launch.descriptors[n] = pty.slave;
    launch.controlling_terminal = true;
    DoorProcess door(launch);
    std::filesystem::permissions(door.folder() / "shell.sh", std::filesystem::perms::owner_all);
    close(pty.slave);
    pty.slave = -1;

    Caller caller(pty.master, pty.master);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    // F5 (shell), F10 (chat), Alt-X (the sysop flag), F8 (throw the caller out).
    for (const char* key : {"\x1b[15~", "\x1b[21~", "\x1bx", "\x1b[19~"}) {
        caller.type(key);
        std::this_thread::sleep_for(300ms);
    }
    caller.type("\r");
    ASSERT_TRUE(caller.wait_for(menu_cue)) << caller.text();   // still in the session
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    EXPECT_FALSE(std::filesystem::exists(door.folder() / "SHELL_RAN"));
    std::string written = door.read("PCBOARD.SYS");
    ASSERT_EQ(written.size(), layout_b().bytes.size());
    EXPECT_EQ(written[8], layout_b().bytes[8]) << "the sysop flag was set";
    EXPECT_EQ(caller.text().find("Sysop"), std::string::npos) << caller.text();   // no chat, no status rows
    EXPECT_EQ(caller.text().find("\x1b[?1049h"), std::string::npos);              // no screen taken over
}

TEST(CallerOnATerminal, StandardErrorOnTheCallersTerminalGetsNoTranscript)
{
    Pty pty;
    DoorLaunch launch;
    launch.files = reading_room_files("Ein kurzer Text.\r\n");
    launch.environment = {"TOLVAR_COM1=stdio", "TERM=xterm"};
    for (int n = 0; n < 3; ++n) launch.descriptors[n] = pty.slave;
    launch.controlling_terminal = true;
    DoorProcess door(launch);
    close(pty.slave);
    pty.slave = -1;

    Caller caller(pty.master, pty.master);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    caller.read_to_end();
    // Once as the door sent it; a transcript would bring every line again.
    EXPECT_EQ(count(caller.text(), "Der erste Text"), 1u) << caller.text();
    EXPECT_EQ(count(caller.text(), "Returning to system"), 1u) << caller.text();
}

}  // namespace
