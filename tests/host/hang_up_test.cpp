// The real program after its caller hangs up, in each way a BBS's caller
// can go: the connection closes (a telnet socket, a socket the BBS handed
// over, standard input and output on a terminal or on pipes), or the BBS
// says so with SIGHUP. A connection that has gone does not come back, so
// the node is free within a second: the same carrier loss as ever (exit
// reason 1 in the log, "CARRIER LOST!!" for the sysop, PCBOARD.SYS written
// back), without the carrier samples and the modem's hang-up taking their
// seconds on the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "dropfile/pcboard_images.h"
#include "support/case_name.h"
#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

enum class Going { telnet_close, handed_socket_close, terminal_close, pipes_close, sighup };

struct HangUpCase {
    const char* name;
    Going going;
};

void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.name; }

const HangUpCase hang_up_cases[] = {
    {"TelnetCallerCloses", Going::telnet_close},
    {"HandedOverSocketCloses", Going::handed_socket_close},
    {"TerminalOnStdioCloses", Going::terminal_close},   // the kernel's SIGHUP and the end of input
    {"PipesOnStdioClose", Going::pipes_close},
    {"BbsSendsSighup", Going::sighup},
};

// The door's caller, on whichever line the case gives it.
struct Connection {
    int door_end = -1;   // handed to the door (socket, terminal)
    int caller_end = -1;
    uint16_t port = 0;
    ~Connection()
    {
        if (door_end >= 0) close(door_end);
        if (caller_end >= 0) close(caller_end);
    }
};

class CallerHangsUp : public testing::TestWithParam<HangUpCase> {};

TEST_P(CallerHangsUp, FreesTheNodeWithinASecondAsACarrierLoss)
{
    const Going going = GetParam().going;
    PcboardFile image = layout_b().put(112, event_half_a_day_away());
    DoorLaunch launch;
    launch.files = reading_room_files("x\r\n");
    launch.files.erase("DORINFO1.DEF");
    launch.files["PCBOARD.SYS"] = image.bytes;
    launch.arguments = {"PCBOARD.SYS", "TOLVAR.KFG"};
    launch.environment = {"TOLVAR_SCREEN=line", "TOLVAR_LOG=session.log"};
    // The sysop's transcript: standard output, or standard error where that
    // is the caller's line.
    launch.descriptors[1] = launch.descriptors[2] = kSysopFile;
    Connection line;
    Pty terminal;
    switch (going) {
    case Going::telnet_close:
        line.port = free_port();
        launch.environment.push_back("TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(line.port));
        break;
    case Going::handed_socket_close:
    case Going::sighup: {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        line.caller_end = pair[0];
        line.door_end = pair[1];
        launch.descriptors[3] = line.door_end;
        launch.environment.push_back("TOLVAR_COM1=fd:3");
        break;
    }
    case Going::terminal_close:
        launch.descriptors[0] = launch.descriptors[1] = terminal.slave;
        launch.controlling_terminal = true;
        launch.environment.push_back("TOLVAR_COM1=stdio");
        break;
    case Going::pipes_close:
        launch.descriptors[1] = -1;
        launch.environment.push_back("TOLVAR_COM1=stdio");
        break;
    }
    DoorProcess door(launch);
    if (going == Going::telnet_close) line.caller_end = connect_to(line.port);
    if (line.door_end >= 0) {
        close(line.door_end);
        line.door_end = -1;
    }
    if (going == Going::terminal_close) {
        close(terminal.slave);
        terminal.slave = -1;
    }
    int caller_in = going == Going::terminal_close ? terminal.master
                    : going == Going::pipes_close  ? door.stdout_fd()
                                                   : line.caller_end;
    int caller_out = going == Going::pipes_close ? door.stdin_fd() : caller_in;
    ASSERT_GE(caller_in, 0);
    Caller caller(caller_in, caller_out, going == Going::telnet_close);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << door.sysop_output();

    auto hung_up = std::chrono::steady_clock::now();
    switch (going) {
    case Going::sighup: door.signal(SIGHUP); break;
    case Going::terminal_close:
        close(terminal.master);
        terminal.master = -1;
        break;
    case Going::pipes_close: door.close_standard_io(); break;
    default:
        close(line.caller_end);
        line.caller_end = -1;
    }
    int status = door.wait_for_exit(30s);
    auto took = std::chrono::steady_clock::now() - hung_up;
    EXPECT_EQ(status, 0) << door.sysop_output();
    EXPECT_LT(took, 3s) << "the node was held "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";

    std::string log = door.read("session.log");
    EXPECT_NE(log.find("exit carrier lost reason 1"), std::string::npos) << log;
    EXPECT_NE(log.find("PCBOARD.SYS written back"), std::string::npos) << log;
    EXPECT_NE(door.sysop_output().find("CARRIER LOST!!"), std::string::npos) << door.sysop_output();
    // Only the minutes left (offset 109) are the session's to change.
    std::string after = door.read("PCBOARD.SYS");
    ASSERT_EQ(after.size(), image.bytes.size());
    EXPECT_EQ(after.substr(0, 109), image.bytes.substr(0, 109));
    EXPECT_EQ(after.substr(111), image.bytes.substr(111));
    if (going == Going::sighup) {
        // The caller's connection is let go of, and gets nothing more.
        size_t shown = caller.text().size();
        caller.read_to_end();
        EXPECT_EQ(caller.text().substr(shown), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfGoing, CallerHangsUp, testing::ValuesIn(hang_up_cases), CaseName());

}  // namespace
