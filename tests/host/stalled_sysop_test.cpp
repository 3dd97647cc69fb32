// A sysop side that takes nothing: a standard output nobody reads, a
// terminal stopped with Ctrl-S, a screen on a terminal nobody reads. The
// caller must still get a long text to its end and leave in order.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "support/case_name.h"
#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

enum class Stall { pipe_nobody_reads, terminal_stopped, screen_nobody_reads };

struct StallCase {
    const char* name;
    Stall stall;
};

class StalledSysop : public testing::TestWithParam<StallCase> {};

TEST_P(StalledSysop, NeverHoldsTheCallerUp)
{
    const Stall stall = GetParam().stall;
    Pty pty;
    const int master = pty.master, terminal = pty.slave;

    std::string text;   // far more than a pipe or a terminal holds
    for (int i = 1; i <= 6000; ++i) text += "Zeile " + std::to_string(i) + " eines langen Textes\r\n";
    uint16_t port = free_port();
    DoorLaunch launch;
    launch.files = reading_room_files(text);
    launch.environment = {"TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port), "TERM=xterm"};
    if (stall == Stall::pipe_nobody_reads) {
        launch.environment.push_back("TOLVAR_SCREEN=line");   // standard output: the pipe, never read
    } else if (stall == Stall::terminal_stopped) {
        launch.environment.push_back("TOLVAR_SCREEN=line");
        launch.descriptors[1] = terminal;
    } else {
        // Whatever was written there before fills the terminal already.
        int filling = open(ptsname(master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        std::string block(4096, 'x');
        while (write(filling, block.data(), block.size()) > 0) {}
        close(filling);
        launch.descriptors[0] = terminal;
        launch.descriptors[1] = terminal;
    }
    DoorProcess door(launch);
    close(pty.slave);
    pty.slave = -1;
    if (stall == Stall::terminal_stopped) {
        ASSERT_EQ(write(master, "\x13", 1), 1);   // Ctrl-S
    }

    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text().substr(0, 2000);
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("More:")) << caller.text().substr(caller.text().size() > 1500 ? caller.text().size() - 1500 : 0);
    caller.type("NS\r");
    ASSERT_TRUE(caller.wait_for("Zeile 6000 eines", 60s)) << caller.text().size() << " bytes received";
    ASSERT_TRUE(reach_menu(caller)) << caller.text().size();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait..."));
    EXPECT_EQ(door.wait_for_exit(30s), 0);
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(EveryStall, StalledSysop,
                         testing::Values(StallCase{"StandardOutputNobodyReads", Stall::pipe_nobody_reads},
                                         StallCase{"TerminalStoppedWithCtrlS", Stall::terminal_stopped},
                                         StallCase{"ScreenOnATerminalNobodyReads", Stall::screen_nobody_reads}),
                         CaseName());

}  // namespace
