// The door kit as a door author gets it: `cmake --install` into a scratch
// root, the example door built from that root alone (pkg-config on the
// command line, and find_package in CMake), and the Pinnwand so built run
// for callers over telnet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <regex>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/door_process.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class InstalledKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        run("DESTDIR=" + shell_quoted(root_.string()) + " " + shell_quoted(TOLVAR_CMAKE) + " --install " +
            shell_quoted(TOLVAR_BUILD_DIR) + " --prefix /usr");
        example_ = root_ / "usr/share/doc/tolvarin/examples/pinnwand";
    }
    // Runs a shell command in the scratch root, its output kept in log.txt.
    void run(const std::string& command)
    {
        std::string logged = "cd " + shell_quoted(root_.string()) + " && (" + command + ") >>log.txt 2>&1";
        ASSERT_EQ(std::system(logged.c_str()), 0) << command << "\n" << file_bytes(root_ / "log.txt");
    }

    // The author's one line: the door's source and the installed kit, nothing
    // of the source tree.
    void build_with_pkg_config(const std::string& sources = "pinnwand.cpp", const std::string& output = "pinnwand")
    {
        run("export PKG_CONFIG_PATH=" + shell_quoted((root_ / "usr/lib/pkgconfig").string()) + "; cd " +
            shell_quoted(example_.string()) + " && g++ -std=c++20 " + sources +
            " $(pkg-config --cflags --libs tolvarin-kit) -fno-exceptions -fno-rtti -Wall -Wextra -Werror " +
            TOLVAR_DOOR_FLAGS " -o " + shell_quoted((root_ / output).string()));
    }
    fs::path program() const { return root_ / "pinnwand"; }

    TempFolder temp_{"tolvar-kit"};
    fs::path root_ = temp_.path();
    fs::path example_;
};

TEST_F(InstalledKit, HeadersAreTheKitsAndOnlyTheOneViewOfThePc)
{
    fs::path include = root_ / "usr/include/tolvarin";
    for (const char* header : {"door/kit.h", "door/session/door_program.h", "door/session/door_session.h",
                               "door/input/prompts.h", "door/output/file_display.h", "door/time/time_left.h"}) {
        EXPECT_TRUE(fs::is_regular_file(include / header)) << header;
    }
    std::vector<std::string> of_the_pc;
    for (const auto& entry : fs::recursive_directory_iterator(include / "pc")) {
        of_the_pc.push_back(fs::relative(entry.path(), include).string());
    }
    std::sort(of_the_pc.begin(), of_the_pc.end());
    // The kit's one view, and the PC's boot for a door's tests with the
    // configuration, line interface and screen cell it names; nothing of the
    // chips, the BIOS or DOS.
    EXPECT_EQ(of_the_pc, (std::vector<std::string>{"pc/config.h", "pc/hw", "pc/hw/line_backend.h", "pc/machine.h",
                                                   "pc/pc.h", "pc/screen_cell.h"}));
    EXPECT_FALSE(fs::exists(include / "host"));
    for (const char* library : {"libtolvar_host_main.a", "libtolvar_host.a", "libtolvar_kit.a", "libtolvar_pc.a"}) {
        EXPECT_TRUE(fs::is_regular_file(root_ / "usr/lib" / library)) << library;
    }
}

TEST_F(InstalledKit, FindPackageBuildsTheExampleDoor)
{
    run(shell_quoted(TOLVAR_CMAKE) + " -S " + shell_quoted(example_.string()) +
        " -B build -DCMAKE_PREFIX_PATH=" + shell_quoted((root_ / "usr").string()) +
        " -DCMAKE_CXX_FLAGS=" + shell_quoted(TOLVAR_DOOR_FLAGS));
    run(shell_quoted(TOLVAR_CMAKE) + " --build build");
    run("./build/pinnwand --version >version.txt");
    EXPECT_EQ(file_bytes(root_ / "version.txt"), "Pinnwand 1.0\n");
}

// The example's own test of the door on the virtual clock, built and run as
// the manual says.
TEST_F(InstalledKit, ExampleTestRunsTheDoorOnTheVirtualClock)
{
    ASSERT_NO_FATAL_FAILURE(build_with_pkg_config("pinnwand.cpp pinnwand_test.cpp", "pinnwand_test"));
    run("./pinnwand_test pin");
    run("./pinnwand_test silent");
    run("./pinnwand_test paged");
    run("./pinnwand_test twice");
}

const std::string caller_drop_file =
    "TEST BBS\r\nSYS\r\nOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n30\r\n";

// Lines "Zeile 01" ... up to `count`, as callers before left them.
std::string wall_of(int count)
{
    std::string wall;
    for (int n = 1; n <= count; ++n) wall += "24.12.26 ANRUFER: Zeile " + std::string(n < 10 ? "0" : "") +
                                            std::to_string(n) + "\r\n";
    return wall;
}

// A caller's node: the door on its own drop file, the wall on drive D:,
// which every node shares.
struct Node {
    Node(const fs::path& program, const fs::path& shared, uint16_t port,
         const std::string& drop_file = caller_drop_file)
        : process(launch(program, shared, port, drop_file)), fd(connect_to(port)), caller(fd, fd, true)
    {
    }
    ~Node()
    {
        if (fd >= 0) close(fd);
    }
    static DoorLaunch launch(const fs::path& program, const fs::path& shared, uint16_t port,
                             const std::string& drop_file = caller_drop_file)
    {
        DoorLaunch launch;
        launch.program = program.string();
        launch.files = {{"DORINFO1.DEF", drop_file}};
        launch.arguments = {"DORINFO1.DEF", "D:\\PINNWAND.TXT"};
        launch.environment = {"TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port), "TOLVAR_SCREEN=none",
                              "TOLVAR_DRIVE_D=" + shared.string()};
        return launch;
    }
    // Answers the question and types the saying.
    void pin(const std::string& saying)
    {
        ASSERT_TRUE(caller.wait_for("heften? ")) << caller.text();
        caller.type("j\r");
        ASSERT_TRUE(caller.wait_for("Dein Spruch: ")) << caller.text();
        caller.type(saying + "\r");
    }
    void leave()
    {
        ASSERT_TRUE(caller.wait_for("Weitermachen")) << caller.text();
        caller.type("\r");
        caller.read_to_end();
        EXPECT_EQ(process.wait_for_exit(30s), 0) << process.sysop_output();
    }

    DoorProcess process;
    int fd;
    Caller caller;
};

TEST_F(InstalledKit, PinnwandShowsTheLastFifteenLinesAndPinsTheCallersOwn)
{
    ASSERT_NO_FATAL_FAILURE(build_with_pkg_config());
    fs::path shared = root_ / "bbs";
    fs::create_directory(shared);
    std::ofstream(shared / "PINNWAND.TXT", std::ios::binary) << wall_of(17);

    Node node(program(), shared, free_port());
    ASSERT_GE(node.fd, 0);
    ASSERT_TRUE(node.caller.wait_for("Zeile 17")) << node.caller.text();
    node.pin("Hallo Wand");
    ASSERT_TRUE(node.caller.wait_for("Angeheftet. Danke!")) << node.caller.text();
    node.leave();

    const std::string& seen = node.caller.text();
    EXPECT_NE(seen.find("Pinnwand"), std::string::npos);
    EXPECT_EQ(seen.find("Zeile 02"), std::string::npos) << "more than the last fifteen shown";
    EXPECT_NE(seen.find("Zeile 03"), std::string::npos);
    EXPECT_NE(seen.find("Minuten"), std::string::npos) << "time left not shown";
    std::string wall = file_bytes(shared / "PINNWAND.TXT");
    ASSERT_EQ(wall.substr(0, wall_of(17).size()), wall_of(17));
    EXPECT_TRUE(std::regex_match(wall.substr(wall_of(17).size()),
                                 std::regex(R"(\d\d\.\d\d\.\d\d ERIKA MUSTER: Hallo Wand\r\n)")))
        << wall;
}

// Two nodes pin while the wall is held by a third (the test): both wait for
// it, then each adds its line whole, and nothing before them is lost.
TEST_F(InstalledKit, TwoNodesPinningAtOnceLoseNothing)
{
    ASSERT_NO_FATAL_FAILURE(build_with_pkg_config());
    fs::path shared = root_ / "bbs";
    fs::create_directory(shared);
    std::ofstream(shared / "PINNWAND.TXT", std::ios::binary) << wall_of(3);

    Node first(program(), shared, free_port());
    Node second(program(), shared, free_port());
    ASSERT_GE(first.fd, 0);
    ASSERT_GE(second.fd, 0);
    ASSERT_TRUE(first.caller.wait_for("Minuten.")) << first.caller.text();
    ASSERT_TRUE(second.caller.wait_for("Minuten.")) << second.caller.text();

    int held = open((shared / "PINNWAND.TXT").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    first.pin("vom ersten Knoten");
    second.pin("vom zweiten Knoten");
    ASSERT_TRUE(first.caller.wait_for("vom ersten Knoten")) << first.caller.text();
    ASSERT_TRUE(second.caller.wait_for("vom zweiten Knoten")) << second.caller.text();
    EXPECT_EQ(file_bytes(shared / "PINNWAND.TXT"), wall_of(3)) << "written while another held the wall";
    close(held);

    ASSERT_TRUE(first.caller.wait_for("Angeheftet. Danke!")) << first.caller.text();
    ASSERT_TRUE(second.caller.wait_for("Angeheftet. Danke!")) << second.caller.text();
    first.leave();
    second.leave();
    std::string wall = file_bytes(shared / "PINNWAND.TXT");
    ASSERT_EQ(wall.substr(0, wall_of(3).size()), wall_of(3));
    std::string added = wall.substr(wall_of(3).size());
    EXPECT_TRUE(std::regex_match(added, std::regex(R"((\d\d\.\d\d\.\d\d ERIKA MUSTER: vom (ersten|zweiten) Knoten\r\n){2})")))
        << added;
    EXPECT_NE(added.find("ersten"), std::string::npos);
    EXPECT_NE(added.find("zweiten"), std::string::npos);
}

// The first line on a wall not there yet makes it.
TEST_F(InstalledKit, FirstLineMakesTheWall)
{
    ASSERT_NO_FATAL_FAILURE(build_with_pkg_config());
    fs::path shared = root_ / "bbs";
    fs::create_directory(shared);
    Node node(program(), shared, free_port());
    ASSERT_GE(node.fd, 0);
    ASSERT_TRUE(node.caller.wait_for("noch leer")) << node.caller.text();
    node.pin("Erster!");
    ASSERT_TRUE(node.caller.wait_for("Angeheftet. Danke!")) << node.caller.text();
    node.leave();
    EXPECT_TRUE(std::regex_match(file_bytes(shared / "PINNWAND.TXT"),
                                 std::regex(R"(\d\d\.\d\d\.\d\d ERIKA MUSTER: Erster!\r\n)")));
}

// What the sysop reads once `cue` has come, or all there was after 20 s.
std::string sysop_output_once(const DoorProcess& door, const std::string& cue)
{
    auto until = std::chrono::steady_clock::now() + 20s;
    while (door.sysop_output().find(cue) == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    return door.sysop_output();
}

// The kit's host speaks as the door it runs in: the Pinnwand's messages name
// the Pinnwand, from the wait for a caller to the signal that ends it.
TEST_F(InstalledKit, PinnwandsMessagesNameThePinnwand)
{
    ASSERT_NO_FATAL_FAILURE(build_with_pkg_config());
    uint16_t port = free_port();
    DoorLaunch launch = Node::launch(program(), root_, port);
    DoorProcess door(launch);
    std::string waiting = "pinnwand: waiting for a caller on port " + std::to_string(port) + "\n";
    ASSERT_NE(sysop_output_once(door, waiting).find(waiting), std::string::npos) << door.sysop_output();
    door.signal(SIGTERM);
    EXPECT_EQ(door.wait_for_exit(20s), 5);
    std::string seen = door.sysop_output();
    EXPECT_NE(seen.find("pinnwand: SIGTERM ended the program before the door opened"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("tolvar:"), std::string::npos) << seen;
}

// A local session on the Pinnwand: the listening line is left alone, as
// standard error says in the Pinnwand's name, and a caller already on a
// line hears the Pinnwand's own text, not the kit's English, whether the
// door opens or ends at a wrong call before it could.
struct TurnedAwayCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;   // the door's exit; 0 once it has opened and is ended by SIGTERM
};

void PrintTo(const TurnedAwayCase& c, std::ostream* out) { *out << c.name; }

class InstalledKitTurnsAway : public InstalledKit, public ::testing::WithParamInterface<TurnedAwayCase> {};

TEST_P(InstalledKitTurnsAway, ACallerInThePinnwandsOwnWords)
{
    ASSERT_NO_FATAL_FAILURE(build_with_pkg_config());
    int pair[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    DoorLaunch launch = Node::launch(program(), root_, free_port());
    launch.files["DORINFO1.DEF"] =
        "TEST BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n30\r\n";
    launch.arguments = GetParam().arguments;
    launch.environment.push_back("TOLVAR_COM2=fd:3");
    launch.descriptors[3] = pair[1];
    DoorProcess door(launch);
    close(pair[1]);

    Caller caller(pair[0], pair[0]);
    caller.read_to_end();   // the door lets go of the line once it has said so
    EXPECT_EQ(caller.text(),
              "\r\nAuf diesem Knoten l\x84uft gerade eine lokale Sitzung, die Pinnwand ist besetzt.\r\n");
    close(pair[0]);
    std::string skipped = "pinnwand: TOLVAR_COM1: the drop file makes the session local";
    std::string seen = sysop_output_once(door, skipped);
    EXPECT_NE(seen.find(skipped), std::string::npos) << seen;
    EXPECT_EQ(seen.find("tolvar:"), std::string::npos) << seen;
    if (GetParam().status == 0) door.signal(SIGTERM);
    EXPECT_EQ(door.wait_for_exit(20s), GetParam().status) << door.sysop_output();
}

INSTANTIATE_TEST_SUITE_P(
    LocalSession, InstalledKitTurnsAway,
    ::testing::Values(TurnedAwayCase{"door_opens", {"DORINFO1.DEF", "D:\\PINNWAND.TXT"}, 0},
                      TurnedAwayCase{"wrong_call", {"DORINFO1.DEF"}, 1}),
    [](const auto& test) { return std::string(test.param.name); });

// A caller whose terminal takes no ANSI (graphics 0) reads the wall in plain
// text: the door's colours are left out for him.
TEST_F(InstalledKit, PinnwandSendsNoAnsiToACallerWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(build_with_pkg_config());
    fs::path shared = root_ / "bbs";
    fs::create_directory(shared);
    std::ofstream(shared / "PINNWAND.TXT", std::ios::binary) << wall_of(2);
    std::string plain = caller_drop_file;
    plain.replace(plain.find("BERLIN\r\n1\r\n"), 11, "BERLIN\r\n0\r\n");
    Node node(program(), shared, free_port(), plain);
    ASSERT_GE(node.fd, 0);
    ASSERT_TRUE(node.caller.wait_for("heften? ")) << node.caller.text();
    node.caller.type("n\r");
    node.leave();
    const std::string& seen = node.caller.text();
    EXPECT_NE(seen.find("Zeile 02"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Minuten."), std::string::npos) << seen;
    EXPECT_EQ(seen.find('\x1B'), std::string::npos) << seen;
}

// A door author's own build as the README gives it: neither the one pkg-config
// line nor a CMake project of his own names a C++ standard, so the kit has to
// bring the one its headers are written in.
struct AuthorsBuild {
    const char* name;
    const char* commands;   // run in the scratch root; {pc} the pkg-config folder, {prefix}, {source}
};

void PrintTo(const AuthorsBuild& c, std::ostream* out) { *out << c.name; }

class InstalledKitAuthor : public InstalledKit, public ::testing::WithParamInterface<AuthorsBuild> {};

TEST_P(InstalledKitAuthor, BuildsTheExampleWithoutNamingAStandard)
{
    std::string commands = GetParam().commands;
    const std::pair<std::string, std::string> fields[] = {
        {"{pc}", shell_quoted((root_ / "usr/lib/pkgconfig").string())},
        {"{prefix}", shell_quoted((root_ / "usr").string())},
        {"{source}", shell_quoted((example_ / "pinnwand.cpp").string())},
        {"{cmake}", shell_quoted(TOLVAR_CMAKE)},
        {"{flags}", shell_quoted(TOLVAR_DOOR_FLAGS)},
    };
    for (const auto& [field, value] : fields) {
        for (size_t at; (at = commands.find(field)) != std::string::npos;) commands.replace(at, field.size(), value);
    }
    run(commands);
    run("./mydoor --version >version.txt");
    EXPECT_EQ(file_bytes(root_ / "version.txt"), "Pinnwand 1.0\n");
}

INSTANTIATE_TEST_SUITE_P(
    Builds, InstalledKitAuthor,
    ::testing::Values(
        AuthorsBuild{"pkg_config_line",
                     "export PKG_CONFIG_PATH={pc}; g++ {source} $(pkg-config --cflags --libs tolvarin-kit) "
                     "-fno-exceptions -fno-rtti " TOLVAR_DOOR_FLAGS " -o mydoor"},
        AuthorsBuild{"cmake_project",
                     "mkdir mydoor-src && cp {source} mydoor-src/ && printf '%s\\n' "
                     "'cmake_minimum_required(VERSION 3.20)' 'project(mydoor LANGUAGES CXX)' "
                     "'find_package(TolvarinKit 1 REQUIRED)' 'add_executable(mydoor pinnwand.cpp)' "
                     "'target_compile_options(mydoor PRIVATE -fno-exceptions -fno-rtti)' "
                     "'target_link_libraries(mydoor PRIVATE TolvarinKit::door)' >mydoor-src/CMakeLists.txt && "
                     "{cmake} -S mydoor-src -B mydoor-build -DCMAKE_PREFIX_PATH={prefix} -DCMAKE_CXX_FLAGS={flags} && "
                     "{cmake} --build mydoor-build && cp mydoor-build/mydoor mydoor"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
