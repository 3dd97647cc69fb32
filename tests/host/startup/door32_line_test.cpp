// The line a DOOR32.SYS names, put behind COM1 before the PC starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/startup/door32_line.h"
#include "host/lines/serial_device_line.h"
#include "host/lines/stream_line.h"
#include "support/case_name.h"
#include "support/temp_folder.h"

namespace {

enum class Handed { socket, terminal, pipe, file, folder, listening_socket, datagram_socket, nothing };
enum class Plugged { none, stream, serial_device };

struct Door32LineCase {
    const char* name;
    const char* file_name;
    std::string first, after_handle;   // the file: first, then the handle, then after_handle
    Handed handed;
    const char* handle;   // nullptr: the descriptor handed over
    Plugged plugged;
    std::string error;    // a part of the message, "" for none
};

void PrintTo(const Door32LineCase& c, std::ostream* out) { *out << c.name; }

// Descriptors as a BBS hands them over; closed at the end of the test.
class HandedOver {
public:
    explicit HandedOver(Handed handed)
    {
        int pair[2] = {-1, -1};
        if (handed == Handed::socket) socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        if (handed == Handed::pipe) pipe(pair);
        if (handed == Handed::file) pair[1] = open("/proc/self/exe", O_RDONLY);
        if (handed == Handed::folder) pair[1] = open("/", O_RDONLY | O_DIRECTORY);
        if (handed == Handed::datagram_socket) pair[1] = socket(AF_INET, SOCK_DGRAM, 0);
        if (handed == Handed::listening_socket) {
            pair[1] = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in loopback{};
            loopback.sin_family = AF_INET;
            loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(pair[1], reinterpret_cast<sockaddr*>(&loopback), sizeof loopback);
            listen(pair[1], 1);
        }
        if (handed == Handed::terminal) {
            pair[0] = posix_openpt(O_RDWR | O_NOCTTY);
            grantpt(pair[0]);
            unlockpt(pair[0]);
            pair[1] = open(ptsname(pair[0]), O_RDWR | O_NOCTTY);
        }
        far_ = pair[0];
        fd = pair[1];
    }
    ~HandedOver()
    {
        if (far_ >= 0) close(far_);
    }
    int fd = -1;   // the line's end; the line closes it when it is plugged in

private:
    int far_ = -1;
};

class Door32Line : public ::testing::TestWithParam<Door32LineCase> {};

TEST_P(Door32Line, PlugsTheHandedOverDescriptorInBehindCom1)
{
    const Door32LineCase& c = GetParam();
    const TempFolder temp("tolvar-door32");
    const std::filesystem::path& folder = temp.path();
    HandedOver handed(c.handed);
    std::string handle = c.handle != nullptr ? c.handle : std::to_string(handed.fd);
    std::ofstream(folder / c.file_name, std::ios::binary) << c.first << handle << c.after_handle;

    pc::Config config;
    std::string error = host::open_door32_line((folder / c.file_name).string(), config);

    if (c.error.empty()) EXPECT_EQ(error, "");
    else EXPECT_NE(error.find(c.error), std::string::npos) << error;
    switch (c.plugged) {
    case Plugged::none:
        EXPECT_EQ(config.com[0].line, nullptr);
        if (handed.fd >= 0) close(handed.fd);
        break;
    case Plugged::stream:
        EXPECT_NE(dynamic_cast<host::StreamLine*>(config.com[0].line.get()), nullptr);
        break;
    case Plugged::serial_device:
        EXPECT_NE(dynamic_cast<host::SerialDeviceLine*>(config.com[0].line.get()), nullptr);
        break;
    }
    for (int n = 1; n < 4; ++n) EXPECT_EQ(config.com[n].line, nullptr);
}

const std::string rest = "\n38400\nTHE BOARD\n7\nERIKA MUSTER\nEMU\n110\n30\n1\n1\n";

INSTANTIATE_TEST_SUITE_P(
    Files, Door32Line,
    ::testing::Values(
        Door32LineCase{"telnet_socket", "door32.sys", "2\n", rest, Handed::socket, nullptr, Plugged::stream, ""},
        Door32LineCase{"serial_device", "DOOR32.SYS", "1\r\n", "\r\n38400\r\n", Handed::terminal, nullptr,
                       Plugged::serial_device, ""},
        Door32LineCase{"byte_order_mark_and_cr", "Door32.Sys", "\xEF\xBB\xBF" "2 \r", "\r", Handed::socket, nullptr,
                       Plugged::stream, ""},
        Door32LineCase{"local_session", "door32.sys", "0\n", rest, Handed::socket, nullptr, Plugged::none, ""},
        // The door itself refuses a comm type it does not know.
        Door32LineCase{"unknown_comm_type", "door32.sys", "7\n", rest, Handed::socket, nullptr, Plugged::none, ""},
        Door32LineCase{"another_kind", "door.sys", "2\n", rest, Handed::socket, nullptr, Plugged::none, ""},
        Door32LineCase{"no_descriptor", "door32.sys", "2\n", rest, Handed::nothing, "COM1", Plugged::none,
                       "DOOR32.SYS: line 2 holds no descriptor (\"COM1\")"},
        Door32LineCase{"descriptor_not_open", "door32.sys", "2\n", rest, Handed::nothing, "99", Plugged::none,
                       "DOOR32.SYS: descriptor 99 is not open"},
        Door32LineCase{"serial_on_a_pipe", "door32.sys", "1\n", rest, Handed::pipe, nullptr, Plugged::none,
                       "is not a serial device"},
        // A telnet line is a connected stream socket and nothing else: the
        // door would serve no one, or negotiate onto what the descriptor is.
        Door32LineCase{"telnet_on_a_file", "door32.sys", "2\n", rest, Handed::file, nullptr, Plugged::none,
                       "is a file, not the caller's socket"},
        Door32LineCase{"telnet_on_a_folder", "door32.sys", "2\n", rest, Handed::folder, nullptr, Plugged::none,
                       "is a folder, not the caller's socket"},
        Door32LineCase{"telnet_on_a_pipe", "door32.sys", "2\n", rest, Handed::pipe, nullptr, Plugged::none,
                       "is a pipe, not the caller's socket"},
        Door32LineCase{"telnet_on_a_terminal", "door32.sys", "2\n", rest, Handed::terminal, nullptr,
                       Plugged::none, "is a terminal or device, not the caller's socket"},
        Door32LineCase{"telnet_on_a_listening_socket", "door32.sys", "2\n", rest, Handed::listening_socket, nullptr,
                       Plugged::none, "is a listening socket, not the caller's connection"},
        Door32LineCase{"telnet_on_a_datagram_socket", "door32.sys", "2\n", rest, Handed::datagram_socket, nullptr,
                       Plugged::none, "is a datagram socket, not the caller's connection"}),
    CaseName());

TEST(Door32Line, LeavesACom1ThatHasALineAlone)
{
    const TempFolder temp("tolvar-door32");
    const std::filesystem::path& folder = temp.path();
    std::ofstream(folder / "door32.sys") << "2\n99\n";   // would fail: 99 is not open
    pc::Config config;
    auto line = std::make_shared<host::StreamLine>(-1, -1, false, false);
    config.com[0].line = line;
    EXPECT_EQ(host::open_door32_line((folder / "door32.sys").string(), config), "");
    EXPECT_EQ(config.com[0].line, line);
}

}  // namespace
