// The built program with a caller whose terminal speaks UTF-8 (charset=utf8),
// on standard input and output and on a telnet socket: the welcome screen's
// box characters and umlauts arrive as UTF-8, and an umlaut the caller types
// reaches the door as its code-page-437 byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/case_name.h"
#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

std::string sample(const std::string& name)
{
    std::ifstream in(std::string(TOLVAR_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every byte above ASCII stands in a well-formed UTF-8 sequence.
bool well_formed_utf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

struct Utf8Line {
    const char* name;
    bool telnet;
};

class Utf8Program : public ::testing::TestWithParam<Utf8Line> {};

TEST_P(Utf8Program, WelcomeScreenArrivesAsUtf8AndTheTypedUmlautAsCodePage437)
{
    const bool telnet = GetParam().telnet;
    uint16_t port = telnet ? free_port() : 0;
    DoorLaunch launch;
    launch.files = reading_room_files("Ein kurzer Text.\r\n");
    launch.files["tol_welc.ans"] = sample("tol_welc.ans");
    std::string line = telnet ? "listen:127.0.0.1:" + std::to_string(port) : "stdio";
    launch.environment = {"TOLVAR_COM1=" + line + ",charset=utf8", "TOLVAR_SCREEN=none"};
    if (telnet) launch.descriptors[1] = kSysopFile;
    DoorProcess door(launch);
    int fd = telnet ? connect_to(port) : -1;
    if (telnet) {
        ASSERT_GE(fd, 0);
    }
    Caller caller(telnet ? fd : door.stdout_fd(), telnet ? fd : door.stdin_fd(), telnet);

    ASSERT_TRUE(caller.wait_for("Dr\xC3\xBC" "cke <ENTER> zum Weitermachen")) << caller.text();
    const std::string welcome = caller.text();
    EXPECT_NE(welcome.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90"), std::string::npos) << welcome;   // ╔══
    EXPECT_NE(welcome.find("\xE2\x95\x91\x1B[1;33m               Willkommen"), std::string::npos) << welcome;   // ║
    EXPECT_NE(welcome.find("fein s\xC3\xA4uberlich"), std::string::npos) << welcome;
    EXPECT_NE(welcome.find("W\xC3\xA4hle eine Nummer, bl\xC3\xA4ttere"), std::string::npos) << welcome;
    EXPECT_TRUE(well_formed_utf8(welcome)) << welcome;

    caller.type("\r");
    ASSERT_TRUE(caller.wait_for(menu_cue)) << caller.text();
    // The door echoes the byte it got: 0x81 comes back as "ü". Had it got
    // the two UTF-8 bytes, the caller would see them back as the two box
    // pieces they are in code page 437.
    caller.type("\xC3\xBC");
    ASSERT_TRUE(caller.wait_for("\xC3\xBC")) << caller.text();
    EXPECT_EQ(caller.text().find("\xE2\x94\x9C\xE2\x95\x9D"), std::string::npos) << caller.text();   // ├╝
    caller.type("\b");
    ASSERT_TRUE(caller.wait_for("\b \b")) << caller.text();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    EXPECT_TRUE(well_formed_utf8(caller.text())) << caller.text();
    if (telnet) close(fd);
}

INSTANTIATE_TEST_SUITE_P(Lines, Utf8Program,
                         ::testing::Values(Utf8Line{"stdio", false}, Utf8Line{"telnet_socket", true}), CaseName());

}  // namespace
