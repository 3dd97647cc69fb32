// The built program with a caller who stops reading in the middle of a long
// text: the door's output fills the connection, or the serial device's output
// queue, and the door waits for its line. It must sleep while it waits, and a
// hang-up must still end the session in order. A pseudo-terminal stands in
// for the serial port; it has no modem lines, as a three-wire port has none.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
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

}  // namespace
