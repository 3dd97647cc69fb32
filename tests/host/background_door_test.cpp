// The built program started with "&" from an interactive shell in a
// terminal, as a sysop starts one door per node: in the background of that
// terminal it serves its caller over a socket and is never stopped, since
// it never reads the terminal, sets its modes or draws on it.
#include <csignal>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/door_process.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace {

using namespace std::chrono_literals;

struct BackgroundCase {
    const char* name;
    const char* options;    // the door's own, before the drop file
    const char* terminal;   // stty settings of the terminal before the door starts
};

void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.name; }

// The state letter of /proc/PID/stat ('T' stopped); 0 when it is gone.
char process_state(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t name_end = text.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= text.size() ? 0 : text[name_end + 2];
}

class DoorInTheBackground : public ::testing::TestWithParam<BackgroundCase> {
protected:
    void SetUp() override
    {
        if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    }
    void TearDown() override
    {
        // A door stopped in the background would outlive the test.
        std::ifstream pid_file(folder_.path() / "pid");
        pid_t pid = 0;
        if (pid_file >> pid && pid > 0 && process_state(pid) != 0) kill(pid, SIGKILL);
    }

    TempFolder folder_{"tolvar-background"};
};

TEST_P(DoorInTheBackground, ServesItsCallerAndLeavesTheTerminalAlone)
{
    for (const auto& [name, bytes] : reading_room_files("Ein kurzer Text.\r\n"))
        std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
    uint16_t port = free_port();
    std::string f = shell_quoted(folder_.path().string());
    // An interactive shell: job control puts "&" in a process group of its own.
    TmuxPane pane("env -u TOLVAR_SCREEN PS1='$ ' bash --norc --noprofile -i", 80, 25);
    // Each mark is typed with quotes inside, so that only its echo, not the
    // command typed, shows it whole.
    pane.type("cd " + f + " && stty " + GetParam().terminal + " && stty -g > before && echo SHELL''-READY\n");
    ASSERT_TRUE(pane.wait_for_text("SHELL-READY")) << pane.screen();
    pane.type(shell_quoted(TOLVAR_BINARY) + " " + GetParam().options + " --com1=listen:127.0.0.1:" +
              std::to_string(port) + " DORINFO1.DEF TOLVAR.KFG & echo $! > pid\n");

    int fd = connect_to(port);
    ASSERT_GE(fd, 0) << pane.screen();
    Caller caller(fd, fd, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << pane.screen();
    std::ifstream pid_file(folder_.path() / "pid");
    pid_t pid = 0;
    ASSERT_TRUE(pid_file >> pid);
    EXPECT_NE(process_state(pid), 'T');
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("Ein kurzer Text.")) << caller.text();
    ASSERT_TRUE(caller.wait_for(welcome_enter_cue)) << caller.text();
    caller.type("\r");
    ASSERT_TRUE(caller.wait_for(menu_cue)) << caller.text();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    caller.read_to_end();
    close(fd);

    pane.type("wait $(cat pid); echo DOOR''-EXIT=$?; stty -g > after; cmp -s before after && echo TTY''-SAME\n");
    ASSERT_TRUE(pane.wait_for_text("DOOR-EXIT=", 10s)) << pane.screen();
    EXPECT_NE(pane.screen().find("DOOR-EXIT=0"), std::string::npos) << pane.screen();
    EXPECT_TRUE(pane.wait_for_text("TTY-SAME")) << pane.screen();
    // Nothing of the session was drawn or written on the terminal.
    EXPECT_EQ(pane.screen().find("Willkommen"), std::string::npos) << pane.screen();
    EXPECT_EQ(pane.screen().find("Returning to system"), std::string::npos) << pane.screen();
    EXPECT_EQ(pane.format("#{alternate_on}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Settings, DoorInTheBackground,
                         ::testing::Values(BackgroundCase{"nothing_set", "", "sane"},
                                           BackgroundCase{"tty", "--screen=tty", "sane"},
                                           BackgroundCase{"line", "--screen=line", "sane"},
                                           // Writes from the background stop the writer: the
                                           // door's messages on standard error must not.
                                           BackgroundCase{"tostop", "", "tostop"}),
                         CaseName());

}  // namespace
