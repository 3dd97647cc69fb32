// The built program with a telnet caller and its standard output a pipe, as
// a BBS daemon starts it: the session reaches standard output as a
// transcript only where the screen setting asks for one, and then all that
// the caller was shown, the door's own messages and the echo of the keys
// included.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

struct TranscriptRun {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> options;   // before the drop file
    bool transcript;
};

void PrintTo(const TranscriptRun& c, std::ostream* out) { *out << c.name; }

class TranscriptSetting : public ::testing::TestWithParam<TranscriptRun> {};

TEST_P(TranscriptSetting, TheSessionGoesToStandardOutputOnlyWhenAskedFor)
{
    const TranscriptRun& c = GetParam();
    uint16_t port = free_port();
    DoorLaunch launch;
    launch.files = reading_room_files("Ein kurzer Text.\r\n");
    // The second text is listed but not there.
    launch.files["TOLVAR.KFG"] = "TEXT1.TXT\r\nDer erste Text\r\nFEHLT.TXT\r\nDer fehlende Text\r\n";
    launch.environment = c.environment;
    launch.environment.push_back("TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port));
    launch.arguments = c.options;
    launch.arguments.insert(launch.arguments.end(), {"DORINFO1.DEF", "TOLVAR.KFG"});
    DoorProcess door(launch);
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("2\r");
    ASSERT_TRUE(caller.wait_for("ERROR: Unable to open file!")) << caller.text();
    ASSERT_TRUE(caller.wait_for(welcome_enter_cue)) << caller.text();
    caller.type("\r");
    ASSERT_TRUE(caller.wait_for(menu_cue)) << caller.text();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    caller.read_to_end();
    close(fd);
    EXPECT_EQ(door.wait_for_exit(20s), 0) << door.sysop_output();

    close(door.stdin_fd());
    Caller sysop(door.stdout_fd(), -1);
    sysop.read_to_end();
    const std::string& transcript = sysop.text();
    if (!c.transcript) {
        EXPECT_EQ(transcript, "");
        return;
    }
    for (const char* shown : {"Willkommen!", "[E]nde : 2\n", "ERROR: Unable to open file!\a\n",
                              "Returning to system, Please wait..."}) {
        EXPECT_NE(transcript.find(shown), std::string::npos) << shown << " is not in:\n" << transcript;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TranscriptSetting,
    ::testing::Values(TranscriptRun{"nothing_set", {}, {}, false},
                      TranscriptRun{"none", {"TOLVAR_SCREEN=none"}, {}, false},
                      TranscriptRun{"line", {"TOLVAR_SCREEN=line"}, {}, true},
                      TranscriptRun{"line_as_an_option", {"TOLVAR_SCREEN=none"}, {"--screen=line"}, true}),
    CaseName());

}  // namespace
