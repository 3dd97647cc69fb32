// Sessions that the set-up cannot serve, started as a BBS starts a door
// (standard input /dev/null, standard output a pipe): refused before the
// door opens, at once, with a status of their own and a line on standard
// error that says what to set, instead of a door that ends as if it had
// run or holds the node until the inactivity limit.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "dropfile/drop_files.h"
#include "dropfile/pcboard_images.h"
#include "support/case_name.h"
#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

const std::string dorinfo_on_com1 = crlf({"TEST BBS", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", "0", "ERIKA", "MUSTER",
                                          "BERLIN", "1", "10", "30"});
const std::string dorinfo_on_com0 = crlf({"TEST BBS", "SYS", "OP", "COM0", "0 BAUD,N,8,1", "0", "ERIKA", "MUSTER",
                                          "BERLIN", "1", "10", "30"});
// The first lines of a DOOR.SYS; the rest read as empty.
const std::string door_sys_on_com2 = crlf({"COM2:", "2400", "8", "1", "2400", "Y", "N", "Y", "Y", "ERIKA MUSTER"});

struct RefusalCase {
    const char* name;
    const char* drop_file;
    std::string bytes;
    int status;
    const char* error;   // the line on standard error, after "tolvar: "
    const char* port_option = nullptr;
    const char* setting = nullptr;   // a variable beside TOLVAR_SCREEN
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusedSession : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedSession, EndsAtOnceWithItsStatusAndSaysWhy)
{
    const RefusalCase& c = GetParam();
    DoorLaunch launch;
    launch.files = reading_room_files("x\r\n");
    launch.files.erase("DORINFO1.DEF");
    launch.files[c.drop_file] = c.bytes;
    launch.arguments = {c.drop_file, "TOLVAR.KFG"};
    if (c.port_option) launch.arguments.push_back(c.port_option);
    launch.environment = {"TOLVAR_SCREEN=none"};
    if (c.setting) launch.environment.push_back(c.setting);
    int nothing = open("/dev/null", O_RDONLY);
    launch.descriptors[0] = nothing;
    DoorProcess door(launch);
    close(nothing);
    Caller console(door.stdout_fd(), -1);
    console.read_to_end();

    // Today's door takes well under a second; before, these ran for six
    // minutes, or until a signal.
    EXPECT_EQ(door.wait_for_exit(10s), c.status);
    EXPECT_EQ(door.sysop_output(), std::string("tolvar: ") + c.error + "\n");
    EXPECT_EQ(console.text(), "") << "the door opened";
}

// A BBS that throws away what the door prints finds the refusal in the
// session log, as every other start-up failure.
TEST_P(RefusedSession, IsInTheSessionLog)
{
    const RefusalCase& c = GetParam();
    DoorLaunch launch;
    launch.files = reading_room_files("x\r\n");
    launch.files.erase("DORINFO1.DEF");
    launch.files[c.drop_file] = c.bytes;
    launch.arguments = {"--log=tolvar.log", c.drop_file, "TOLVAR.KFG"};
    if (c.port_option) launch.arguments.push_back(c.port_option);
    launch.environment = {"TOLVAR_SCREEN=none"};
    if (c.setting) launch.environment.push_back(c.setting);
    int nothing = open("/dev/null", O_RDONLY);
    launch.descriptors[0] = nothing;
    DoorProcess door(launch);
    close(nothing);
    Caller console(door.stdout_fd(), -1);
    console.read_to_end();

    EXPECT_EQ(door.wait_for_exit(10s), c.status);
    EXPECT_NE(door.read("tolvar.log").find(std::string("node - start failed ") + c.error + "\n"), std::string::npos)
        << door.read("tolvar.log");
}

INSTANTIATE_TEST_SUITE_P(
    DropFiles, RefusedSession,
    testing::Values(
        // A remote caller on a COM port that no line is given for.
        RefusalCase{"dorinfo_com1_without_line", "DORINFO1.DEF", dorinfo_on_com1, 6,
                    "the drop file names COM1 and no line is given for it: give --com1=LINE (or TOLVAR_COM1)"},
        RefusalCase{"door_sys_com2_without_line", "DOOR.SYS", door_sys_on_com2, 6,
                    "the drop file names COM2 and no line is given for it: give --com2=LINE (or TOLVAR_COM2)"},
        // A port option that drives a COM port's UART, no line behind it.
        RefusalCase{"port_option_uart_without_line", "DORINFO1.DEF", dorinfo_on_com1, 6,
                    "the port option PORT:2F8:3 drives COM2 and no line is given for it: give --com2=LINE (or "
                    "TOLVAR_COM2)",
                    "PORT:2F8:3"},
        RefusalCase{"fossil_port_without_line", "DORINFO1.DEF", dorinfo_on_com1, 6,
                    "the port option PORT:F:2 drives COM2 and no line is given for it: give --com2=LINE (or "
                    "TOLVAR_COM2)",
                    "PORT:F:2", "TOLVAR_FOSSIL=1"},
        // A port the door does not have: "garbage" reads as COM50.
        RefusalCase{"door_sys_garbage", "DOOR.SYS", "garbage", 7,
                    "the drop file names COM50, a port this door does not have: it drives COM1 to COM4, or the port a "
                    "port option (PORT:address:irq, PORT:F:n, PORT:D:n) names"},
        // A local session with nobody at a terminal.
        RefusalCase{"dorinfo_local", "DORINFO1.DEF", dorinfo_on_com0, 8,
                    "the drop file makes the session local (the sysop is the caller), and there is no sysop terminal: "
                    "standard input is /dev/null or closed and standard output no terminal"},
        RefusalCase{"door32_comm_type_0", "door32.sys", "0\n0\n0\nTEST BBS\n7\nERIKA MUSTER\nEMU\n110\n30\n1\n1\n", 8,
                    "the drop file makes the session local (the sysop is the caller), and there is no sysop terminal: "
                    "standard input is /dev/null or closed and standard output no terminal"}),
    CaseName());

// The sysop watching on a terminal is a sysop at the local session, though
// standard input is /dev/null: the session runs.
TEST(LocalSessionOnATerminal, RunsThoughStandardInputIsNullDevice)
{
    Pty terminal;
    DoorLaunch launch;
    launch.files = reading_room_files("x\r\n");
    launch.files["DORINFO1.DEF"] = dorinfo_on_com0;
    launch.environment = {"TOLVAR_SCREEN=line"};
    int nothing = open("/dev/null", O_RDONLY);
    launch.descriptors[0] = nothing;
    launch.descriptors[1] = terminal.slave;
    DoorProcess door(launch);
    close(nothing);
    Caller sysop(terminal.master, -1);
    EXPECT_TRUE(sysop.wait_for("Willkommen!", 10s)) << sysop.text() << door.sysop_output();
    door.signal(SIGTERM);
    EXPECT_EQ(door.wait_for_exit(10s), 0) << door.sysop_output();
}

// A drop file that names no port (0) for a caller whom the BBS put on a
// line: that caller is told the door cannot serve them, in every kind, and
// with no sysop at a terminal the door ends at once.
struct PortZeroCase {
    const char* name;
    const char* drop_file;
    std::string bytes;
};

void PrintTo(const PortZeroCase& c, std::ostream* out) { *out << c.name; }

// The 31 lines WWIV writes, with line 30 reading as COM0 and line 2's code
// a 2400 bit/s caller.
std::string callinfo_on_com0()
{
    Lines lines(31, "0");
    lines[0] = "ERIKA MUSTER";
    lines[29] = "COM0";
    return crlf(lines);
}

class PortZeroWithACaller : public testing::TestWithParam<PortZeroCase> {};

TEST_P(PortZeroWithACaller, TellsTheCallerAndEnds)
{
    const PortZeroCase& c = GetParam();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    DoorLaunch launch;
    launch.files = reading_room_files("x\r\n");
    launch.files.erase("DORINFO1.DEF");
    launch.files[c.drop_file] = c.bytes;
    launch.arguments = {c.drop_file, "TOLVAR.KFG"};
    launch.environment = {"TOLVAR_COM1=fd:3,telnet", "TOLVAR_SCREEN=none"};
    int nothing = open("/dev/null", O_RDONLY);
    launch.descriptors[0] = nothing;
    launch.descriptors[3] = pair[1];
    DoorProcess door(launch);
    close(nothing);
    close(pair[1]);

    Caller caller(pair[0], pair[0], true);
    EXPECT_TRUE(caller.wait_for("This door runs a local session on this node and cannot serve you now.", 10s))
        << caller.text();
    EXPECT_EQ(door.wait_for_exit(10s), 8);
    EXPECT_NE(door.sysop_output().find("there is no sysop terminal"), std::string::npos) << door.sysop_output();
    close(pair[0]);
}

INSTANTIATE_TEST_SUITE_P(DropFiles, PortZeroWithACaller,
                         testing::Values(PortZeroCase{"dorinfo", "DORINFO1.DEF", dorinfo_on_com0},
                                         PortZeroCase{"callinfo", "CALLINFO.BBS", callinfo_on_com0()},
                                         PortZeroCase{"pcboard_sys", "PCBOARD.SYS", layout_b().put(125, "0").bytes}),
                         CaseName());

}  // namespace
