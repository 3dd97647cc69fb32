// The built program in a terminal multiplexer pane, run on the bundled
// samples as a sysop runs it: the screen as the sysop sees it, the keys as
// the sysop types them, and the terminal as the sysop gets it back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/sanitizer.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace {

const std::string press_enter = "Dr\xC3\xBC" "cke <ENTER> zum Weitermachen";
const std::string welcome = "Willkommen in der Lesestube";
const std::string menu = "Anzahl der Texte : 18";

class TerminalSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    }
    void TearDown() override
    {
        pane_.reset();
    }

    // The door on the samples in a pane, between two looks at the
    // terminal's modes; `environment` goes before the program.
    void start(const std::string& environment = "", int columns = 80, int rows = 25,
               const std::string& door_folder = std::string(TOLVAR_SOURCE_DIR) + "/samples",
               const std::string& redirection = "")
    {
        std::string f = shell_quoted(folder_.string());
        // A pane shell that ignores SIGINT outlives a Ctrl-C typed while the
        // terminal is in its normal modes, and still tells how the door ended.
        std::string command = std::string(pane_shell_ignores_interrupt_ ? "trap '' INT; " : "") + "cd " +
                              shell_quoted(door_folder) +
                              " && stty -g > " + f + "/before; echo BEFORE-DOOR; env -u TOLVAR_SCREEN TERM=tmux-256color " +
                              environment + " sh -c 'echo $$ > " + f + "/pid; exec \"$0\" \"$@\"' " +
                              shell_quoted(TOLVAR_BINARY) + " DORINFO1.DEF TOLVAR.KFG" + redirection + "; echo DOOR-EXIT=$?; stty -g > " + f +
                              "/after; cmp -s " + f + "/before " + f + "/after && echo TTY-SAME || echo TTY-CHANGED; sleep 60";
        pane_ = std::make_unique<TmuxPane>(command, columns, rows);
    }
    const TmuxPane& pane() const { return *pane_; }

    std::string file(const std::string& name) const
    {
        std::ifstream in(folder_ / name);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    bool shows(const std::string& text) const { return pane().screen().find(text) != std::string::npos; }

    // After the door: its status, the modes as before, the normal screen
    // with what was there before the door, and a visible cursor.
    void expect_terminal_given_back(const std::string& status, bool earlier_text_kept = true,
                                    std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        ASSERT_TRUE(pane().wait_for_text("DOOR-EXIT=", limit)) << pane().screen();
        if (!status.empty()) {
            EXPECT_TRUE(shows("DOOR-EXIT=" + status)) << pane().screen();
        }
        EXPECT_TRUE(pane().wait_for_text("TTY-SAME")) << pane().screen();
        // Not looked for where something else fills the screen or tmux
        // reflows it after a resize in ways of its own.
        if (earlier_text_kept) {
            EXPECT_TRUE(shows("BEFORE-DOOR")) << pane().screen();
        }
        EXPECT_EQ(pane().format("#{alternate_on}"), "0");
        EXPECT_EQ(pane().format("#{cursor_flag}"), "1");
    }

    TempFolder temp_{"tolvar-pane"};
    std::filesystem::path folder_ = temp_.path();
    std::unique_ptr<TmuxPane> pane_;
    bool pane_shell_ignores_interrupt_ = false;
};

TEST_F(TerminalSession, ReadingATextAndLeavingAsTheSysopSeesIt)
{
    start();
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();
    std::string screen = pane().screen();
    EXPECT_NE(screen.find(welcome), std::string::npos) << screen;
    EXPECT_NE(screen.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90"), std::string::npos) << screen;   // the box
    EXPECT_NE(screen.find("s\xC3\xA4" "uberlich"), std::string::npos) << screen;
    EXPECT_EQ(pane().format("#{alternate_on}"), "1");
    EXPECT_NE(pane().row(25).find("Tolvarin Version 1.0"), std::string::npos) << screen;
    EXPECT_EQ(pane().format("#{cursor_x},#{cursor_y}"), "31,7");   // just after the prompt

    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text(menu)) << pane().screen();
    EXPECT_TRUE(shows("Farbenlehre f\xC3\xBCr ANSI-Terminals")) << pane().screen();
    std::string coloured = pane().screen(true);   // light red count in the light green line
    EXPECT_NE(coloured.find("Anzahl der Texte : \x1B[91m18\x1B[92m"), std::string::npos) << coloured;

    pane().type("5");
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text("Das Rezept f\xC3\xBCr Sysop-Kaffee")) << pane().screen();
    EXPECT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();

    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text(menu)) << pane().screen();
    pane().type("e");
    pane().keys("Enter");
    expect_terminal_given_back("0");
    EXPECT_TRUE(shows("Returning to system, Please wait...")) << pane().screen();
}

struct WayOut {
    const char* name;
    const char* keys;     // sent to the pane, or
    const char* signal;   // sent to the door
    const char* status;   // expected, "" when the signal decides
};

class TerminalSessionWayOut : public TerminalSession, public ::testing::WithParamInterface<WayOut> {};

TEST_P(TerminalSessionWayOut, EveryWayOutGivesTheTerminalBack)
{
    const WayOut& way = GetParam();
    start();
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text(menu)) << pane().screen();
    if (way.keys != nullptr) {
        pane().keys(way.keys);
    } else {
        std::string pid = file("pid");
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(std::system(("kill -" + std::string(way.signal) + " " + pid).c_str()), 0);
    }
    // The sanitizer's report of a crash fills the pane.
    bool reported = under_address_sanitizer && std::string(way.name) == "a_crash";
    expect_terminal_given_back(way.status, !reported);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalSessionWayOut,
                         ::testing::Values(WayOut{"f8", "F8", nullptr, "0"},
                                           WayOut{"ctrl_c", "C-c", nullptr, ""},
                                           WayOut{"termination", nullptr, "TERM", ""},
                                           WayOut{"hang_up", nullptr, "HUP", ""},
                                           WayOut{"a_crash", nullptr, "SEGV", under_address_sanitizer ? "1" : "139"}),
                         CaseName());

// A loopback port that nothing listens on just now.
int free_port()
{
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

int call(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    for (int attempt = 0; attempt < 200; ++attempt) {
        int caller = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return caller;
        close(caller);
        usleep(50000);
    }
    return -1;
}

// The samples with a remote caller's DORINFO1.DEF on COM1.
std::filesystem::path remote_door_folder(const std::filesystem::path& folder)
{
    std::filesystem::path door = folder / "door";
    std::filesystem::create_directory(door);
    for (const char* name : {"TOLVAR.KFG", "tol_welc.ans", "TOLVAR.HLP"}) {
        std::filesystem::copy_file(std::string(TOLVAR_SOURCE_DIR) + "/samples/" + name, door / name);
    }
    std::filesystem::copy(std::string(TOLVAR_SOURCE_DIR) + "/samples/texte", door / "texte");
    std::ofstream(door / "DORINFO1.DEF", std::ios::binary)
        << "TEST BBS\r\nSYS\r\nOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n 0\r\nERIKA\r\nMUSTER\r\nBREMEN\r\n1\r\n100\r\n60\r\n";
    return door;
}

// Reads the caller's socket until `cue` has come (true) or nothing more
// comes for a while (false); `seen` keeps what came.
bool caller_reads_until(int caller, const std::string& cue, std::string& seen)
{
    while (seen.find(cue) == std::string::npos) {
        pollfd ready{caller, POLLIN, 0};
        if (poll(&ready, 1, 20000) != 1) return false;
        char buffer[4096];
        ssize_t got = read(caller, buffer, sizeof buffer);
        if (got <= 0) return false;
        seen.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

TEST_F(TerminalSession, ACallersBrokenLineLeavesTheSysopsTerminalAsItWas)
{
    std::filesystem::path door = remote_door_folder(folder_);
    int port = free_port();
    start("TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port) + ",raw", 80, 25, door.string());
    int caller = call(port);
    ASSERT_GE(caller, 0);
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();
    EXPECT_EQ(pane().format("#{alternate_on}"), "1");

    linger abort{1, 0};   // the line breaks: a reset, not a goodbye
    setsockopt(caller, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(caller);
    // The door takes its modem off-hook after a lost carrier, which takes
    // some seconds.
    expect_terminal_given_back("0", true, std::chrono::seconds(30));
    EXPECT_TRUE(shows("CARRIER LOST!!")) << pane().screen();
}

TEST_F(TerminalSession, ShellGetsTheTerminalInItsNormalModesAndTheScreenComesBack)
{
    std::ofstream(folder_ / "shell.sh") << "#!/bin/sh\nstty -g > '" << (folder_ / "in-shell").string()
                                        << "'\necho IN-THE-SHELL\nread answer\nexit 4\n";
    std::filesystem::permissions(folder_ / "shell.sh", std::filesystem::perms::owner_all);
    start("COMSPEC=" + shell_quoted((folder_ / "shell.sh").string()));
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text(menu)) << pane().screen();

    pane().keys("F5");
    ASSERT_TRUE(pane().wait_for_text("IN-THE-SHELL")) << pane().screen();
    EXPECT_EQ(pane().format("#{alternate_on}"), "0");
    EXPECT_EQ(file("in-shell"), file("before"));
    EXPECT_FALSE(shows(menu)) << pane().screen();

    pane().type("done");
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text("Sysop has returned. Thanks for waiting.")) << pane().screen();
    EXPECT_EQ(pane().format("#{alternate_on}"), "1");
    EXPECT_TRUE(shows(menu)) << pane().screen();   // the screen as it was, repainted
    EXPECT_TRUE(pane().wait_for([&] { return pane().row(25).find("Tolvarin Version 1.0") != std::string::npos; }))
        << pane().screen();

    pane().type("e");
    pane().keys("Enter");
    expect_terminal_given_back("0");
}

// The caller's line goes on while the sysop's shell runs: the standby line
// reaches the caller in full and what the caller types meanwhile is read.
TEST_F(TerminalSession, TheCallersLineRunsOnWhileTheShellDoes)
{
    std::string go = (folder_ / "go").string();
    std::ofstream(folder_ / "shell.sh") << "#!/bin/sh\necho IN-THE-SHELL\nwhile [ ! -e '" << go
                                        << "' ]; do sleep 0.05; done\n";
    std::filesystem::permissions(folder_ / "shell.sh", std::filesystem::perms::owner_all);
    std::filesystem::path door = remote_door_folder(folder_);
    int port = free_port();
    start("TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port) + ",raw,speed=9600 COMSPEC=" +
              shell_quoted((folder_ / "shell.sh").string()),
          80, 25, door.string());
    int caller = call(port);
    ASSERT_GE(caller, 0);
    std::string seen;
    ASSERT_TRUE(caller_reads_until(caller, "Dr\x81" "cke <ENTER> zum Weitermachen", seen)) << seen;
    ASSERT_EQ(write(caller, "\r", 1), 1);
    ASSERT_TRUE(caller_reads_until(caller, "[E]nde : ", seen)) << seen;

    pane().keys("F5");
    ASSERT_TRUE(pane().wait_for_text("IN-THE-SHELL")) << pane().screen();
    EXPECT_TRUE(caller_reads_until(caller, "Sysop has exited to DOS, please standby ...\r\n", seen)) << seen;
    ASSERT_EQ(write(caller, "1\r", 2), 2);   // text 1, typed while the sysop is away
    std::ofstream(go).put('x');
    EXPECT_TRUE(caller_reads_until(caller, "Sysop has returned. Thanks for waiting.", seen)) << seen;
    EXPECT_TRUE(caller_reads_until(caller, "Die Lesestube stellt sich vor", seen)) << seen;

    pane().keys("F8");
    expect_terminal_given_back("0");
    close(caller);
}

// Signals while the sysop's shell runs a program: one sent to the door is
// held, as in every other phase, and ends the session in order once the
// shell returns; Ctrl-C typed at the terminal is the program's alone.
struct ShellPhaseCase {
    const char* name;
    const char* keys;     // typed in the shell, or
    const char* signal;   // sent to the door
    bool session_goes_on;
};

class TerminalSessionShellPhase : public TerminalSession, public ::testing::WithParamInterface<ShellPhaseCase> {};

TEST_P(TerminalSessionShellPhase, ASignalToTheDoorEndsTheSessionAfterTheShell)
{
    const ShellPhaseCase& c = GetParam();
    std::string go = (folder_ / "go").string();
    std::ofstream(folder_ / "shell.sh") << "#!/bin/sh\necho IN-THE-SHELL\nwhile [ ! -e '" << go
                                        << "' ]; do sleep 0.05; done\n";
    std::filesystem::permissions(folder_ / "shell.sh", std::filesystem::perms::owner_all);
    pane_shell_ignores_interrupt_ = true;
    start("COMSPEC=" + shell_quoted((folder_ / "shell.sh").string()));
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text(menu)) << pane().screen();
    pane().keys("F5");
    ASSERT_TRUE(pane().wait_for_text("IN-THE-SHELL")) << pane().screen();

    if (c.keys != nullptr) {
        pane().keys(c.keys);   // ends the shell's program
    } else {
        std::string pid = file("pid");
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(std::system(("kill -" + std::string(c.signal) + " " + pid).c_str()), 0);
        // Held while the shell runs: the shell keeps the terminal.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(shows("DOOR-EXIT=")) << pane().screen();
        std::ofstream(go).put('x');
    }
    if (c.session_goes_on) {
        ASSERT_TRUE(pane().wait_for_text("Sysop has returned. Thanks for waiting.")) << pane().screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(shows("DOOR-EXIT=")) << pane().screen();
        pane().keys("F8");
    }
    expect_terminal_given_back("0");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSessionShellPhase,
                         ::testing::Values(ShellPhaseCase{"ctrl_c_typed_in_the_shell", "C-c", nullptr, true},
                                           ShellPhaseCase{"sigint", nullptr, "INT", false},
                                           ShellPhaseCase{"sigterm", nullptr, "TERM", false},
                                           ShellPhaseCase{"sighup", nullptr, "HUP", false}),
                         CaseName());

TEST_F(TerminalSession, F8EndsTheDoorDuringALongDisplayThatNeverIdles)
{
    std::filesystem::path door = folder_ / "door";
    std::filesystem::create_directory(door);
    for (const char* name : {"DORINFO1.DEF", "tol_welc.ans", "TOLVAR.HLP"}) {
        std::filesystem::copy_file(std::string(TOLVAR_SOURCE_DIR) + "/samples/" + name, door / name);
    }
    std::ofstream(door / "TOLVAR.KFG") << "LANG.TXT\r\nEin langer Text\r\n";
    {
        std::ofstream text(door / "LANG.TXT", std::ios::binary);
        for (int line = 1; line <= 400000; ++line) text << "Zeile " << line << " eines Textes, der lange dauert.\r\n";
        text << "LETZTE-ZEILE\r\n";
    }
    start("", 80, 25, door.string());
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text("Anzahl der Texte : 1")) << pane().screen();
    pane().type("1");
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text("More:")) << pane().screen();
    pane().type("ns");
    pane().keys("Enter");   // non-stop: the display runs without waiting for keys
    ASSERT_TRUE(pane().wait_for_text("eines Textes, der lange dauert.")) << pane().screen();

    pane().keys("F8");
    expect_terminal_given_back("0");
    EXPECT_TRUE(shows("Sysop has requested your return to the board...")) << pane().screen();
    EXPECT_FALSE(shows("LETZTE-ZEILE")) << pane().screen();
}

struct ScreenSetting {
    const char* name;
    const char* environment;
    bool output_to_a_file;
    bool screen_mode;
};

class TerminalSessionScreenSetting : public TerminalSession, public ::testing::WithParamInterface<ScreenSetting> {};

TEST_P(TerminalSessionScreenSetting, TheScreenSettingChoosesBetweenScreenAndLineMode)
{
    const ScreenSetting& c = GetParam();
    std::string samples = std::string(TOLVAR_SOURCE_DIR) + "/samples";
    std::string line_output = (folder_ / "line-output").string();
    start(c.environment, 80, 25, samples, c.output_to_a_file ? " > " + shell_quoted(line_output) : "");
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();
    EXPECT_EQ(pane().format("#{alternate_on}"), c.screen_mode ? "1" : "0");
    EXPECT_EQ(pane().row(25).find("Tolvarin Version 1.0") != std::string::npos, c.screen_mode) << pane().screen();
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text(menu)) << pane().screen();
    pane().type("e");
    pane().keys("Enter");
    expect_terminal_given_back("0", c.screen_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TerminalSessionScreenSetting,
    ::testing::Values(ScreenSetting{"a_terminal_nothing_set", "", false, true},
                      ScreenSetting{"line", "TOLVAR_SCREEN=line", false, false},
                      ScreenSetting{"a_terminal_that_cannot_show_the_screen", "TERM=dumb", false, false},
                      ScreenSetting{"tty_with_standard_output_in_a_file", "TOLVAR_SCREEN=tty", true, true}),
    CaseName());

struct PaneEnvironment {
    const char* name;
    const char* environment;
};

class TerminalSessionTooSmall : public TerminalSession, public ::testing::WithParamInterface<PaneEnvironment> {};

TEST_P(TerminalSessionTooSmall, TooSmallAPaneShowsAMessageUntilItIsEnlarged)
{
    // A size left in the environment is not the terminal's: it must not count.
    start(GetParam().environment, 70, 20);
    ASSERT_TRUE(pane().wait_for_text("at least 80x24")) << pane().screen();
    EXPECT_TRUE(shows("This one is 70x20")) << pane().screen();
    EXPECT_FALSE(shows(welcome)) << pane().screen();

    pane().resize(80, 25);
    ASSERT_TRUE(pane().wait_for_text(welcome)) << pane().screen();
    EXPECT_FALSE(shows("at least 80x24")) << pane().screen();
    EXPECT_TRUE(shows(press_enter)) << pane().screen();

    pane().resize(80, 23);
    ASSERT_TRUE(pane().wait_for_text("This one is 80x23")) << pane().screen();
    pane().resize(80, 25);
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();

    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text(menu)) << pane().screen();
    pane().type("e");
    pane().keys("Enter");
    expect_terminal_given_back("0", false);
}

INSTANTIATE_TEST_SUITE_P(Environments, TerminalSessionTooSmall,
                         ::testing::Values(PaneEnvironment{"nothing_in_the_environment", ""},
                                           PaneEnvironment{"a_size_in_the_environment", "LINES=25 COLUMNS=80"}),
                         CaseName());

// xterm and most desktop terminals open at 80x24: the door shows there with
// the PC's bottom status row folded away, and says so.
TEST_F(TerminalSession, TheDoorShowsInATerminalOf80x24WithItsBottomStatusRowFoldedAway)
{
    start("", 80, 24);
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();
    EXPECT_TRUE(shows(welcome)) << pane().screen();
    EXPECT_FALSE(shows("at least")) << pane().screen();
    std::string bottom = pane().row(24);
    EXPECT_NE(bottom.find("Lokaler Leser - Bremen"), std::string::npos) << pane().screen();   // the caller's row
    EXPECT_NE(bottom.find("(row 25 folded away)"), std::string::npos) << pane().screen();
    EXPECT_EQ(pane().format("#{cursor_x},#{cursor_y}"), "31,7");

    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text(menu)) << pane().screen();
    pane().type("e");
    pane().keys("Enter");
    expect_terminal_given_back("0");
}

// The pane with the clock on the caller's row blanked: the minute may turn
// while a test looks twice.
std::string without_clock(std::string screen)
{
    size_t row_start = 0;
    for (int row = 1; row < 24 && row_start != std::string::npos; ++row) {
        row_start = screen.find('\n', row_start);
        if (row_start != std::string::npos) ++row_start;
    }
    if (row_start == std::string::npos) return screen;
    size_t row_end = screen.find('\n', row_start);
    std::string row = screen.substr(row_start, row_end - row_start);
    // Columns 69-73, counted in characters: the row may hold UTF-8 glyphs.
    size_t byte = 0;
    for (int column = 1; column < 69 && byte < row.size(); ++column) {
        do ++byte;
        while (byte < row.size() && (static_cast<unsigned char>(row[byte]) & 0xC0) == 0x80);
    }
    if (byte + 5 <= row.size()) row.replace(byte, 5, "HH:MM");
    return screen.replace(row_start, row_end - row_start, row);
}

struct ResizeCase {
    const char* name;
    int columns, rows;
    const char* shown_meanwhile;
};

class TerminalSessionResize : public TerminalSession, public ::testing::WithParamInterface<ResizeCase> {};

// With the cursor at the bottom of the caller window, the terminal keeps
// the bottom rows and drops the top ones when it shrinks: a screen drawn
// only where it changed would leave what it took for blank standing.
TEST_P(TerminalSessionResize, AfterAResizeThePaneShowsThePcsScreenAndNothingElse)
{
    const ResizeCase& c = GetParam();
    start();
    ASSERT_TRUE(pane().wait_for_text(press_enter)) << pane().screen();
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text(menu)) << pane().screen();
    pane().type("2");
    pane().keys("Enter");
    ASSERT_TRUE(pane().wait_for_text("More:")) << pane().screen();
    std::string pc_screen = pane().screen();

    pane().resize(c.columns, c.rows);
    ASSERT_TRUE(pane().wait_for_text(c.shown_meanwhile)) << pane().screen();
    pane().resize(80, 25);
    pane().wait_for([&] { return without_clock(pane().screen()) == without_clock(pc_screen); });
    EXPECT_EQ(without_clock(pane().screen()), without_clock(pc_screen));

    pane().keys("F8");
    expect_terminal_given_back("0", false);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSessionResize,
                         ::testing::Values(ResizeCase{"narrower_and_lower", 60, 20, "This one is 60x20"},
                                           ResizeCase{"lower", 80, 20, "This one is 80x20"},
                                           ResizeCase{"one_row_short", 80, 24, "(row 25 folded away)"}),
                         CaseName());

}  // namespace
