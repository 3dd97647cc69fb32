// The built program with a caller who stops reading in the middle of a long
// text: the door's output fills the connection, or the serial device's output
// queue, and the door waits for its line. It must sleep while it waits, and a
// hang-up must still end the session in order. A pseudo-terminal stands in
// for the serial port; it has no modem lines, as a three-wire port has none.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <ostream>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "support/case_name.h"
#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

std::string numbered_lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    return text;
}

// A pseudo-terminal's master; the door opens the slave by its name.
struct PtyMaster {
    PtyMaster()
    {
        fd = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(fd, 0);
        grantpt(fd);
        unlockpt(fd);
        device = ptsname(fd);
    }
    ~PtyMaster()
    {
        if (fd >= 0) close(fd);
    }
    int fd = -1;
    std::string device;
};

DoorLaunch launch_on(const std::string& line, const std::string& text, int handed_over = -1)
{
    DoorLaunch launch;
    launch.files = reading_room_files(text);
    launch.environment = {"TOLVAR_COM1=" + line, "TOLVAR_SCREEN=line", "TOLVAR_COUNTS=counts.txt"};
    if (line.rfind("stdio", 0) != 0) launch.descriptors[1] = kSysopFile;
    launch.descriptors[3] = handed_over;
    return launch;
}

TEST(SerialDeviceCaller, ReadsATextAndLeaves)
{
    PtyMaster pty;
    DoorProcess door(launch_on("serial:" + pty.device, "Ein kurzer Text.\r\n"));
    Caller caller(pty.fd, pty.fd);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << door.sysop_output();
    ASSERT_TRUE(read_text_and_leave(caller, "Ein kurzer Text.")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
}

enum class Wire { serial_device, standard_io, handed_socket };

struct StalledCase {
    const char* name;
    Wire wire;
};

void PrintTo(const StalledCase& c, std::ostream* out) { *out << c.name; }

class StalledCaller : public testing::TestWithParam<StalledCase> {};

// Bytes sent by the door and not yet read by the caller, as the caller's end
// of the pipe, socket or pseudo-terminal holds them.
int waiting_unread(int fd)
{
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

TEST_P(StalledCaller, SleepsWhileTheLineIsFullAndEndsInOrderOnAHangUp)
{
    const StalledCase& c = GetParam();
    const std::string text = numbered_lines(30000);   // about 350 KB, more than any of the buffers on the way
    PtyMaster pty;
    int pair[2] = {-1, -1};
    std::unique_ptr<DoorProcess> door;
    int read_fd = -1, write_fd = -1;
    switch (c.wire) {
    case Wire::serial_device:
        // Paced, as a serial port is: the device's output queue fills in a second or two.
        door = std::make_unique<DoorProcess>(launch_on("serial:" + pty.device + ",speed=115200", text));
        read_fd = write_fd = pty.fd;
        break;
    case Wire::standard_io:
        door = std::make_unique<DoorProcess>(launch_on("stdio,speed=max", text));
        read_fd = door->stdout_fd();
        write_fd = door->stdin_fd();
        break;
    case Wire::handed_socket: {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        int smallest = 1;
        ASSERT_EQ(setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest), 0);
        door = std::make_unique<DoorProcess>(launch_on("fd:3,speed=max", text, pair[1]));
        close(pair[1]);
        read_fd = write_fd = pair[0];
        break;
    }
    }
    Caller caller(read_fd, write_fd);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << door->sysop_output();
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("More:")) << caller.text();
    caller.type("NS\r");
    ASSERT_TRUE(caller.wait_for("Zeile 30\r\n")) << caller.text();

    // The caller looks away until nothing more arrives on its end: the door
    // holds the rest and waits.
    int unread = -1;
    for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(500ms);
        int now_unread = waiting_unread(read_fd);
        if (now_unread > 0 && now_unread == unread) break;
        unread = now_unread;
    }
    ASSERT_GT(unread, 0);
    std::this_thread::sleep_for(1s);
    switch (c.wire) {   // the caller hangs up
    case Wire::serial_device:
        close(pty.fd);
        pty.fd = -1;
        break;
    case Wire::standard_io:
        door->close_standard_io();
        break;
    case Wire::handed_socket:
        close(pair[0]);
        break;
    }

    EXPECT_EQ(door->wait_for_exit(30s), 0);
    EXPECT_NE(door->sysop_output().find("CARRIER LOST!!"), std::string::npos) << door->sysop_output();
    // A door that spun while it waited would make millions of entries in
    // those seconds, far more than the few dozen each byte sent costs.
    std::map<std::string, uint64_t> counts = door->counts("counts.txt");
    ASSERT_GT(counts["uart_bytes_sent"], 100u);
    EXPECT_LT(counts["entries"] / counts["uart_bytes_sent"], 100u) << counts["entries"] << " entries";
}

INSTANTIATE_TEST_SUITE_P(Lines, StalledCaller,
                         testing::Values(StalledCase{"serial_device", Wire::serial_device},
                                         StalledCase{"standard_io", Wire::standard_io},
                                         StalledCase{"handed_socket", Wire::handed_socket}),
                         CaseName());

int wall_clock_second()
{
    std::time_t now = std::time(nullptr);
    return std::localtime(&now)->tm_sec;
}

// A telnet caller on TCP, the connection handed over as a BBS hands it, with
// small buffers on both ends so that it fills soon after the caller stops
// reading. The door's end is `door_end`, the caller's is returned.
int telnet_connection(int& door_end)
{
    uint16_t port = 0;
    int server = listen_on_loopback(port);
    if (server < 0) return -1;
    int caller = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(caller);
        caller = -1;
    }
    door_end = accept_within(server, 2000ms);
    close(server);
    if (door_end >= 0) setsockopt(door_end, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    return caller;
}

// The caller stops reading in the middle of a long text and never reads
// again, but stays connected; the session ends as the time runs out, once
// the clock minute has changed (the caller has no minutes left). The door
// may hold the silent caller's output back only briefly: it ends soon
// after, and the node is free again while the caller is still on the line.
TEST(StalledTelnetCaller, TimeRunningOutEndsTheDoorWhileTheCallerStaysConnected)
{
    // Room before the minute changes for the caller to get into the text,
    // and none of the door's start-up on the minute before.
    while (wall_clock_second() < 5 || wall_clock_second() > 40) std::this_thread::sleep_for(200ms);
    int door_end = -1;
    int fd = telnet_connection(door_end);
    ASSERT_GE(fd, 0);
    ASSERT_GE(door_end, 0);
    DoorLaunch launch = launch_on("fd:3,telnet,speed=115200", numbered_lines(30000), door_end);
    launch.files["DORINFO1.DEF"] =
        "TEST BBS\r\nSYS\r\nOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n0\r\n";
    DoorProcess door(launch);
    close(door_end);
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << door.sysop_output();
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("More:")) << caller.text();
    caller.type("NS\r");
    ASSERT_TRUE(caller.wait_for("Zeile 30\r\n")) << caller.text();

    // From here on the caller reads nothing; the door's side shows how far
    // the text got until the connection was full.
    std::string shown;
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(1s);
        std::string now_shown = door.sysop_output();
        if (now_shown == shown) break;
        shown = now_shown;
    }
    ASSERT_EQ(shown.find("Zeile 30000"), std::string::npos) << "the whole text went out";
    ASSERT_EQ(shown.find("time Expired"), std::string::npos) << "the time ran out too early";

    // The session ends at the time check after the clock minute: the text
    // display stops and the reading room's Enter prompt follows it on the
    // sysop's side (the caller gets nothing of it).
    auto prompts = [&door] {
        std::string sysop = door.sysop_output();
        int count = 0;
        for (size_t at = sysop.find(welcome_enter_cue); at != std::string::npos; at = sysop.find(welcome_enter_cue, at + 1))
            ++count;
        return count;
    };
    for (auto until = std::chrono::steady_clock::now() + 90s; prompts() < 2 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(prompts(), 2) << door.sysop_output();
    auto ended = std::chrono::steady_clock::now();
    // The hold's 5 s, then the exit line is dropped (CTS still holds it
    // back), and the line's last 2 s to write at the program's end: about
    // 7 s. Draining the exit line would take 13 s more.
    int status = door.wait_for_exit(60s);
    double closing = std::chrono::duration<double>(std::chrono::steady_clock::now() - ended).count();
    EXPECT_EQ(status, 0) << door.sysop_output();
    EXPECT_LT(closing, 11.0);
    EXPECT_GT(closing, 4.5) << "the hold had its 5 s";
    EXPECT_NE(door.sysop_output().find(" Returning to system, time Expired!"), std::string::npos)
        << door.sysop_output();
    close(fd);
}

// A caller pauses the output with Ctrl-S at the menu and goes silent while
// nothing is queued; the time runs out. The pause would hold back the exit
// line itself: it gets the same 5 s as held output, then the door lets it
// go, the caller gets the exit line and the door ends.
TEST(StalledTelnetCaller, CtrlSWithNothingQueuedStillBringsTheExitLine)
{
    while (wall_clock_second() < 5 || wall_clock_second() > 40) std::this_thread::sleep_for(200ms);
    int door_end = -1;
    int fd = telnet_connection(door_end);
    ASSERT_GE(fd, 0);
    ASSERT_GE(door_end, 0);
    DoorLaunch launch = launch_on("fd:3,telnet", "Ein kurzer Text.\r\n", door_end);
    launch.files["DORINFO1.DEF"] =
        "TEST BBS\r\nSYS\r\nOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n0\r\n";
    DoorProcess door(launch);
    close(door_end);
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << door.sysop_output();
    caller.type("\x13");

    const std::string exit_line = " Returning to system, time Expired!";
    for (auto until = std::chrono::steady_clock::now() + 90s;
         door.sysop_output().find(exit_line) == std::string::npos && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(20ms);
    ASSERT_NE(door.sysop_output().find(exit_line), std::string::npos) << door.sysop_output();
    // The exit line goes to the caller as it is shown, and then the door ends.
    EXPECT_EQ(door.wait_for_exit(3s), 0) << door.sysop_output();
    EXPECT_TRUE(caller.wait_for(exit_line, 5s)) << caller.text();
    close(fd);
}

}  // namespace
