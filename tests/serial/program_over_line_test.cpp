// The built program with a caller on a real connection: a telnet socket and
// standard input and output. The caller reads a text and leaves with E, or
// hangs up in the middle of a display.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "support/case_name.h"
#include "support/door_process.h"

#include "support/case_name.h"

namespace {

using namespace std::chrono_literals;

// The door with a caller on `line`; `handed_over` becomes its descriptor 3,
// as a BBS hands over its socket. The sysop's console is standard output
// unless the caller is there.
class Door : public DoorProcess {
public:
    Door(const std::string& line, const std::string& text, int handed_over = -1)
        : DoorProcess(launch(line, text, handed_over)) {}

private:
    static DoorLaunch launch(const std::string& line, const std::string& text, int handed_over)
    {
        DoorLaunch launch;
        launch.files = reading_room_files(text);
        launch.environment = {"TOLVAR_COM1=" + line, "TOLVAR_SCREEN=line", "TOLVAR_COUNTS=counts.txt"};
        if (line != "stdio") launch.descriptors[1] = kSysopFile;
        launch.descriptors[3] = handed_over;
        return launch;
    }
};

// One try, no waiting for the door to start listening.
bool connect_once(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// A transcript as a terminal shows it: a backspace steps back over the last
// character of its line, which what follows then overwrites (the More
// prompt is erased so before the text goes on); blanks at a line's end are
// left out.
std::string as_a_terminal_shows(const std::string& transcript)
{
    std::string shown;
    std::vector<std::string> line;   // one UTF-8 character each
    size_t column = 0;
    auto end_line = [&] {
        while (!line.empty() && line.back() == " ") line.pop_back();
        for (const std::string& character : line) shown += character;
        shown += '\n';
        line.clear();
        column = 0;
    };
    for (size_t at = 0; at < transcript.size();) {
        size_t length = 1;
        while (at + length < transcript.size() && (static_cast<uint8_t>(transcript[at + length]) & 0xC0) == 0x80) ++length;
        std::string character = transcript.substr(at, length);
        at += length;
        if (character == "\n") {
            end_line();
        } else if (character == "\b") {
            if (column > 0) --column;
        } else {
            if (column < line.size()) line[column] = character;
            else line.push_back(character);
            ++column;
        }
    }
    if (!line.empty()) end_line();
    return shown;
}

std::string numbered_lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    return text;
}

TEST(ProgramOverLine, TelnetCallerReadsATextAndLeaves)
{
    uint16_t port = free_port();
    Door door("listen:127.0.0.1:" + std::to_string(port), "Ein kurzer Text.\r\n");
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    EXPECT_NE(caller.telnet_commands().find("\xFF\xFB\x01"), std::string::npos);   // WILL ECHO
    caller.type("1\r\n");   // a client's Enter: the LF must not reach the door
    ASSERT_TRUE(caller.wait_for("Ein kurzer Text.")) << caller.text();
    ASSERT_TRUE(caller.wait_for(welcome_enter_cue)) << caller.text();
    caller.type(std::string("\r\0", 2));
    ASSERT_TRUE(caller.wait_for(menu_cue)) << caller.text();
    caller.type("E\r\n");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(fd);
}

// A subnegotiation longer than any buffer a telnet parser keeps: none of it
// may reach the door, which answers the caller's next command as if it had
// not come.
TEST(ProgramOverLine, TelnetCallerSendingAHugeSubnegotiationStillCommandsTheDoor)
{
    uint16_t port = free_port();
    Door door("listen:127.0.0.1:" + std::to_string(port), "Ein kurzer Text.\r\n");
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    size_t seen = caller.text().size();
    caller.type("\xFF\xFA\x18" + std::string(20000, 'x') + "\xFF\xF0" "1\r");
    ASSERT_TRUE(caller.wait_for("Ein kurzer Text.")) << caller.text().substr(seen, 2000);
    std::string answer = caller.text().substr(seen, caller.text().find("Ein kurzer Text.") - seen);
    EXPECT_EQ(answer.find('x'), std::string::npos) << answer;   // nothing of it echoed
    EXPECT_EQ(answer.find('\a'), std::string::npos) << answer;
    ASSERT_TRUE(caller.wait_for(welcome_enter_cue)) << caller.text();
    caller.type("\r");
    ASSERT_TRUE(caller.wait_for(menu_cue)) << caller.text();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(fd);
}

struct LineSpeed {
    const char* name;
    const char* option;
};

class ProgramOverPacedLine : public testing::TestWithParam<LineSpeed> {};

// The exit line's last byte is the one the UART still shifts out when the
// program ends; the caller must get it at every line speed.
TEST_P(ProgramOverPacedLine, TheCallerGetsTheWholeExitLine)
{
    uint16_t port = free_port();
    Door door("listen:127.0.0.1:" + std::to_string(port) + "," + GetParam().option, "Ein kurzer Text.\r\n");
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("E\r");
    caller.read_to_end();
    const std::string exit_line = "Returning to system, Please wait...      \r\n";
    const std::string& text = caller.text();
    ASSERT_GE(text.size(), exit_line.size());
    EXPECT_EQ(text.substr(text.size() - exit_line.size()), exit_line);
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ProgramOverPacedLine,
                         testing::Values(LineSpeed{"unpaced", "speed=max"}, LineSpeed{"at_9600_on_an_8250", "speed=9600,uart=8250"},
                                         LineSpeed{"at_2400", "speed=2400"}),
                         CaseName());

TEST(ProgramOverLine, SocketHandedOverByTheBbs)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Door door("fd:3,telnet", "Ein kurzer Text.\r\n", pair[1]);
    close(pair[1]);
    Caller caller(pair[0], pair[0], true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(pair[0]);
}

TEST(ProgramOverLine, CallerOnStandardInputAndOutput)
{
    Door door("stdio", "Ein kurzer Text.\r\n");
    Caller caller(door.stdout_fd(), door.stdin_fd());
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    ASSERT_TRUE(read_text_and_leave(caller, "Ein kurzer Text.")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    EXPECT_EQ(caller.text().find("tolvar:"), std::string::npos);   // nothing of the sysop's on the line
}

TEST(ProgramOverLine, HeadlessSysopSeesEveryLineOfALongTextOnItsOwnLine)
{
    // Past the caller window's last row the line feeds scroll the window
    // instead of reaching DOS; the sysop's transcript must still break there.
    Door door("stdio", numbered_lines(40));
    Caller caller(door.stdout_fd(), door.stdin_fd());
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("More:")) << caller.text();
    caller.type("NS\r");
    ASSERT_TRUE(caller.wait_for("Zeile 40")) << caller.text();
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("E\r");
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    std::string sysop = as_a_terminal_shows(door.sysop_output());
    for (int i = 1; i < 40; ++i) {
        std::string pair = "Zeile " + std::to_string(i) + "\nZeile " + std::to_string(i + 1) + "\n";
        EXPECT_NE(sysop.find(pair), std::string::npos) << pair << sysop;
    }
    // Every page of the menu comes after a clear screen: a line of its own,
    // not the tail of the erased Enter prompt. The exit line ends too.
    int pages = 0;
    for (size_t at = sysop.find("Tolvarin Version 1.0"); at != std::string::npos;
         at = sysop.find("Tolvarin Version 1.0", at + 1), ++pages) {
        EXPECT_TRUE(at == 0 || sysop[at - 1] == '\n') << sysop.substr(at < 60 ? 0 : at - 60, 80);
    }
    EXPECT_EQ(pages, 2) << sysop;
    ASSERT_FALSE(sysop.empty());
    EXPECT_EQ(sysop.back(), '\n') << sysop;
}

TEST(ProgramOverLine, CallerHangingUpMidDisplayEndsTheDoor)
{
    uint16_t port = free_port();
    Door door("listen:127.0.0.1:" + std::to_string(port) + ",speed=2400", numbered_lines(2000));
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("Zeile 3")) << caller.text();
    close(fd);   // gone in the middle of the page
    EXPECT_EQ(door.wait_for_exit(30s), 0);
    EXPECT_NE(door.sysop_output().find("CARRIER LOST!!"), std::string::npos) << door.sysop_output();
}

// Every numbered line of numbered_lines(count), in order.
bool every_line_in_order(const std::string& text, int count)
{
    size_t at = 0;
    for (int i = 1; i <= count; ++i) {
        at = text.find("Zeile " + std::to_string(i) + "\r\n", at);
        if (at == std::string::npos) return false;
    }
    return true;
}

TEST(ProgramOverLine, OutputResumesAtOnceWhenAStalledCallerReadsAgain)
{
    // The smallest send buffer on the door's end: the connection is full
    // soon after the caller stops reading, and the door holds the rest back.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int smallest = 1;
    ASSERT_EQ(setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest), 0);
    const int lines = 5000;   // about 60 KB: all of it waits in the door by the end
    Door door("fd:3", numbered_lines(lines), pair[1]);
    close(pair[1]);
    Caller caller(pair[0], pair[0]);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("More:")) << caller.text();
    caller.type("NS\r");
    // The caller looks away until the door has queued the whole text and
    // waits at its prompt (the sysop's transcript shows it), then reads on.
    auto looking_away_until = std::chrono::steady_clock::now() + 20s;
    auto prompts = [&door] {
        std::string sysop = door.sysop_output();
        int count = 0;
        for (size_t at = sysop.find(welcome_enter_cue); at != std::string::npos; at = sysop.find(welcome_enter_cue, at + 1))
            ++count;
        return count;
    };
    while (prompts() < 2 && std::chrono::steady_clock::now() < looking_away_until) std::this_thread::sleep_for(20ms);
    ASSERT_EQ(prompts(), 2) << door.sysop_output();
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(caller.wait_for(welcome_enter_cue)) << caller.text().size() << " bytes arrived";
    EXPECT_TRUE(every_line_in_order(caller.text(), lines));
    caller.type("\rE\r");
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(pair[0]);
    // The door sat idle at its prompt with the rest held back; what woke it
    // to send on was the caller's reading. A door that only retried at its
    // timer ticks, one per 55 ms, was never woken by the connection at all.
    EXPECT_GT(door.counts("counts.txt")["line_write_wakeups"], 0u) << door.read("counts.txt");
}

TEST(ProgramOverLine, SigtermClosesTheDoorTheOrderlyWay)
{
    uint16_t port = free_port();
    Door door("listen:127.0.0.1:" + std::to_string(port), "x\r\n");
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    door.signal(SIGTERM);
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(fd);
}

TEST(ProgramOverLine, ALineThatCannotBeOpenedStopsBeforeTheDoorOpens)
{
    Door door("serial:/nonexistent/ttyS9", "x");
    EXPECT_NE(door.wait_for_exit(20s), 0);
    EXPECT_NE(door.sysop_output().find("TOLVAR_COM1: cannot open serial device /nonexistent/ttyS9"), std::string::npos)
        << door.sysop_output();
}

// A drop file that makes the session local (port COM0) with a line set for
// COM1 all the same: nobody is taken on a listening line, and a caller who
// is there already is told at once that the door is not for them, instead of
// a silent line until the local session ends.
struct LocalSessionCase {
    const char* name;
    const char* line;   // TOLVAR_COM1; {port} a free loopback port
    enum Caller { nobody, handed_socket, standard_descriptors } caller;
};

void PrintTo(const LocalSessionCase& c, std::ostream* out) { *out << c.name; }

class LocalSessionWithALine : public ::testing::TestWithParam<LocalSessionCase> {};

TEST_P(LocalSessionWithALine, TakesNoCallerAndLeavesNoneWaiting)
{
    const LocalSessionCase& c = GetParam();
    uint16_t port = free_port();
    std::string line = c.line;
    if (size_t at = line.find("{port}"); at != std::string::npos) line.replace(at, 6, std::to_string(port));
    int pair[2] = {-1, -1};
    if (c.caller == LocalSessionCase::handed_socket) {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    }
    DoorLaunch launch;
    launch.files = reading_room_files("x\r\n");
    launch.files["DORINFO1.DEF"] =
        "TEST BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n30\r\n";
    launch.environment = {"TOLVAR_COM1=" + line, "TOLVAR_SCREEN=line"};
    if (c.caller != LocalSessionCase::standard_descriptors) launch.descriptors[1] = kSysopFile;
    launch.descriptors[3] = pair[1];
    DoorProcess door(launch);
    if (pair[1] >= 0) close(pair[1]);

    // The local session runs: its welcome asks the sysop for Enter.
    auto until = std::chrono::steady_clock::now() + 20s;
    while (door.sysop_output().find(welcome_enter_cue) == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_NE(door.sysop_output().find(welcome_enter_cue), std::string::npos) << door.sysop_output();

    if (c.caller == LocalSessionCase::nobody) {
        EXPECT_EQ(connect_once(port), false) << "the door listens for a caller it will never serve";
        EXPECT_NE(door.sysop_output().find("TOLVAR_COM1: the drop file makes the session local"), std::string::npos)
            << door.sysop_output();
    } else {
        int fd = c.caller == LocalSessionCase::handed_socket ? pair[0] : door.stdout_fd();
        Caller caller(fd, c.caller == LocalSessionCase::handed_socket ? pair[0] : door.stdin_fd());
        EXPECT_TRUE(caller.wait_for("This door runs a local session on this node and cannot serve you now."))
            << caller.text();
        if (c.caller == LocalSessionCase::handed_socket) caller.read_to_end();   // and the door lets go of it
        EXPECT_EQ(caller.text().find("Willkommen!"), std::string::npos) << caller.text();
    }
    door.signal(SIGTERM);
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    if (pair[0] >= 0) close(pair[0]);
}

INSTANTIATE_TEST_SUITE_P(
    DropFile, LocalSessionWithALine,
    ::testing::Values(LocalSessionCase{"listening", "listen:127.0.0.1:{port}", LocalSessionCase::nobody},
                      LocalSessionCase{"handed_over_socket", "fd:3,telnet", LocalSessionCase::handed_socket},
                      LocalSessionCase{"standard_descriptors", "stdio", LocalSessionCase::standard_descriptors}),
    CaseName());

// The door started as a BBS starts it with a DOOR32.SYS for a telnet caller
// whose socket it hands over as descriptor 3 and names as `descriptor`, in a
// lower-case file with Unix line ends. `line` is TOLVAR_COM1 (none when empty).
DoorLaunch door32_launch(const std::string& line, int handed_over, int descriptor)
{
    DoorLaunch launch;
    launch.files = reading_room_files("Ein kurzer Text.\r\n");
    launch.files["door32.sys"] =
        "2\n" + std::to_string(descriptor) + "\n38400\nTEST BBS 1.0\n7\nERIKA MUSTER\nEMU\n110\n30\n1\n1\n";
    launch.arguments = {"door32.sys", "TOLVAR.KFG"};
    launch.environment = {"TOLVAR_SCREEN=line"};
    if (!line.empty()) launch.environment.push_back("TOLVAR_COM1=" + line);
    launch.descriptors[1] = kSysopFile;
    launch.descriptors[3] = handed_over;
    return launch;
}

struct Door32Case {
    const char* name;
    const char* line;   // TOLVAR_COM1
    int descriptor;     // the one the file names
};

void PrintTo(const Door32Case& c, std::ostream* out) { *out << c.name; }

class Door32Socket : public ::testing::TestWithParam<Door32Case> {};

TEST_P(Door32Socket, CallerReadsATextAndLeaves)
{
    const Door32Case& c = GetParam();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    DoorProcess door(door32_launch(c.line, pair[1], c.descriptor));
    close(pair[1]);
    Caller caller(pair[0], pair[0], true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << door.sysop_output();
    EXPECT_NE(caller.text().find("Willkommen!"), std::string::npos) << caller.text();
    EXPECT_NE(caller.telnet_commands().find("\xFF\xFB\x01"), std::string::npos) << "the line speaks telnet";
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("Ein kurzer Text.")) << caller.text();
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(pair[0]);
}

INSTANTIATE_TEST_SUITE_P(Bbs, Door32Socket,
                         ::testing::Values(Door32Case{"named_in_the_file", "", 3},
                                           // 99 is not open: the setting for COM1 wins over the file.
                                           Door32Case{"com1_setting_wins", "fd:3,telnet", 99}),
                         CaseName());

// Line options for the socket a DOOR32.SYS hands over, from the variable or
// from the option, which wins over it.
struct Door32OptionsCase {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> options;   // before the door's arguments
};

void PrintTo(const Door32OptionsCase& c, std::ostream* out) { *out << c.name; }

class Door32LineOptions : public ::testing::TestWithParam<Door32OptionsCase> {};

TEST_P(Door32LineOptions, Utf8CallerGetsUtf8)
{
    const Door32OptionsCase& c = GetParam();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    DoorLaunch launch = door32_launch("", pair[1], 3);
    launch.environment.insert(launch.environment.end(), c.environment.begin(), c.environment.end());
    launch.arguments.insert(launch.arguments.begin(), c.options.begin(), c.options.end());
    DoorProcess door(launch);
    close(pair[1]);
    Caller caller(pair[0], pair[0], true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << door.sysop_output();
    EXPECT_NE(caller.text().find("Dr\xC3\xBC" "cke <ENTER> zum Weitermachen"), std::string::npos) << caller.text();
    EXPECT_EQ(caller.text().find("Dr\x81" "cke"), std::string::npos) << "code page 437 on a UTF-8 line";
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(pair[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Bbs, Door32LineOptions,
    ::testing::Values(Door32OptionsCase{"variable", {"TOLVAR_DOOR32_LINE=charset=utf8,speed=max"}, {}},
                      Door32OptionsCase{"option_wins", {"TOLVAR_DOOR32_LINE=charset=cp437"},
                                        {"--door32-line=speed=max,charset=utf8"}}),
    CaseName());

TEST(ProgramOverLine, WrongDoor32LineOptionStopsBeforeTheDoorOpens)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    DoorLaunch launch = door32_launch("", pair[1], 3);
    launch.arguments.insert(launch.arguments.begin(), "--door32-line=charset=koi8");
    DoorProcess door(launch);
    close(pair[1]);
    EXPECT_EQ(door.wait_for_exit(20s), 2);
    EXPECT_NE(door.sysop_output().find("tolvar: --door32-line: unknown option \"charset=koi8\""),
              std::string::npos)
        << door.sysop_output();
    close(pair[0]);
}

// ENiGMA-style: DOOR32.SYS with comm type 2 and a handle that is none, so
// the sysop names the line with --com1; --door32-line then has no line to
// go to, and the sysop is told so rather than left guessing.
TEST(ProgramOverLine, Door32LineOptionsBesideAnExplicitCom1AreSaidToBeUnused)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    DoorLaunch launch = door32_launch("", pair[1], 99);
    launch.arguments.insert(launch.arguments.begin(), {"--com1=fd:3,telnet", "--door32-line=charset=utf8"});
    DoorProcess door(launch);
    close(pair[1]);
    Caller caller(pair[0], pair[0], true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << door.sysop_output();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    EXPECT_NE(door.sysop_output().find("tolvar: --door32-line is not used: --com1 names COM1's line"),
              std::string::npos)
        << door.sysop_output();
    close(pair[0]);
}

// A handle that names the door's own standard error: refused before a byte
// of telnet negotiation lands where the sysop reads.
TEST(ProgramOverLine, Door32SysNamingStandardErrorIsRefused)
{
    DoorProcess door(door32_launch("", -1, 2));
    EXPECT_EQ(door.wait_for_exit(20s), 2);
    const std::string errors = door.sysop_output();
    EXPECT_NE(errors.find("tolvar: DOOR32.SYS: descriptor 2 is a file, not the caller's socket"), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find('\xFF'), std::string::npos) << "telnet negotiation on standard error";
}

TEST(ProgramOverLine, Door32SysNamingNoOpenDescriptorStopsBeforeTheDoorOpens)
{
    DoorProcess door(door32_launch("", -1, 99));
    EXPECT_EQ(door.wait_for_exit(20s), 2);
    EXPECT_NE(door.sysop_output().find("tolvar: DOOR32.SYS: descriptor 99 is not open"), std::string::npos)
        << door.sysop_output();
}

}  // namespace
