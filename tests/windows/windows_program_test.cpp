// The Windows program under Wine, started by the tests' own Windows BBS
// (test_bbs.cpp) as the Windows BBSes start a door, against the Linux
// program started the same way: the caller gets the same bytes, the BBS the
// same exit status and the same drop file back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dropfile/pcboard_images.h"
#include "support/case_name.h"
#include "support/door_process.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

const std::filesystem::path windows_dir = TOLVAR_WINDOWS_DIR;
const std::string wine64 = TOLVAR_WINE64;

// Why the Windows program cannot be run here, or "".
std::string not_runnable()
{
    if (windows_dir.empty()) return "no mingw-w64 cross compiler was found, so the Windows program was not built";
    if (wine64.empty() || access(wine64.c_str(), X_OK) != 0) return "Wine (wine64) is not installed";
    if (!std::filesystem::exists(windows_dir / "tolvar.exe") || !std::filesystem::exists(windows_dir / "test_bbs.exe"))
        return "the Windows build has no tolvar.exe or test_bbs.exe";
    return "";
}

#define SKIP_UNLESS_WINDOWS_RUNS()                                   \
    do {                                                             \
        if (std::string why = not_runnable(); !why.empty()) GTEST_SKIP() << why; \
    } while (0)

// A Linux path as a Windows program names it: Wine's Z: is the root.
std::string windows_path(const std::filesystem::path& path)
{
    std::string text = "Z:" + path.string();
    for (char& c : text) c = c == '/' ? '\\' : c;
    return text;
}

std::string door32_sys(const std::string& handle)
{
    return "2\r\n" + handle + "\r\n38400\r\nTest BBS 1.0\r\n7\r\nERIKA MUSTER\r\nERIKA\r\n50\r\n60\r\n1\r\n1\r\n";
}

// The door's folder: the reading room's files, as on Linux.
void write_door_files(const std::filesystem::path& folder)
{
    for (const auto& [name, bytes] : reading_room_files("Ein kurzer Text.\r\n"))
        std::ofstream(folder / name, std::ios::binary) << bytes;
}

// tolvar.exe under Wine in `folder`, with standard input, output and error
// on the descriptors given (`terminal`: standard input is a terminal that
// becomes the door's own, so that Wine makes a console of it); its process.
pid_t start_windows_program(const std::string& program, const std::filesystem::path& folder,
                            const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                            int input, int output, int error, bool terminal);

pid_t start_windows_door(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, int input, int output, int error,
                         bool terminal = false)
{
    return start_windows_program("tolvar.exe", folder, arguments, environment, input, output, error, terminal);
}

// The same for `program` of the Windows build.
pid_t start_windows_program(const std::string& program, const std::filesystem::path& folder,
                            const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                            int input, int output, int error, bool terminal)
{
    pid_t door = fork();
    if (door != 0) return door;
    if (terminal) {
        setsid();
        ioctl(input, TIOCSCTTY, 0);
    }
    dup2(input, 0);
    dup2(output, 1);
    dup2(error, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<std::string> words = {wine64, windows_path(windows_dir / program)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = {"PATH=/usr/bin:/bin", "HOME=" + folder.string(), "WINEDEBUG=-all",
                                          "WINEPREFIX=" TOLVAR_WINEPREFIX};
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// One node of the Windows BBS under Wine: its folder holds the door's
// files; the drop file goes where `drop_file` (relative to it) says.
class WindowsNode {
public:
    // `drop_bytes`: the drop file the BBS writes, {handle} for the socket's
    // handle; `door_arguments`: after the program, {drop} for the drop
    // file's Windows path, {handle} as above.
    // `hold`: test_bbs's option for a file it keeps open meanwhile.
    WindowsNode(const std::filesystem::path& door_folder, const std::string& drop_file, const std::string& drop_bytes,
                std::vector<std::string> door_arguments, std::vector<std::string> environment = {},
                const std::string& hold = "")
        : door_folder_(door_folder), drop_file_(door_folder / drop_file)
    {
        std::filesystem::create_directories(drop_file_.parent_path());
        std::ofstream(node_ / "drop.template", std::ios::binary) << drop_bytes;
        std::vector<std::string> words = {wine64,
                                          windows_path(windows_dir / "test_bbs.exe"),
                                          windows_path(node_ / "drop.template"),
                                          windows_path(drop_file_),
                                          "--console=" + windows_path(node_ / "sysop.txt")};
        if (!hold.empty()) words.push_back(hold);
        words.push_back("--");
        words.push_back(windows_path(windows_dir / "tolvar.exe"));
        for (std::string& argument : door_arguments) {
            if (argument == "{drop}") argument = windows_path(drop_file_);
            words.push_back(argument);
        }
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            int nowhere = open("/dev/null", O_RDWR);
            dup2(nowhere, 0);
            dup2(out[1], 1);
            dup2(nowhere, 2);
            close(out[0]);
            if (chdir(door_folder_.c_str()) != 0) _exit(126);
            std::vector<std::string> variables = {"PATH=/usr/bin:/bin", "HOME=" + node_.string(),
                                                  "WINEDEBUG=-all", "WINEPREFIX=" TOLVAR_WINEPREFIX};
            variables.insert(variables.end(), environment.begin(), environment.end());
            std::vector<char*> argv, envp;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            for (std::string& variable : variables) envp.push_back(variable.data());
            envp.push_back(nullptr);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        bbs_output_ = out[0];
    }
    ~WindowsNode()
    {
        if (caller_ >= 0) close(caller_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            ::wait_for_exit(pid_, 5s);
        }
        close(bbs_output_);
    }
    WindowsNode(const WindowsNode&) = delete;
    WindowsNode& operator=(const WindowsNode&) = delete;

    // Calls the BBS once it says its port; -1 when it never does, or says
    // it takes the caller on a serial port ("serial").
    int call()
    {
        std::string said;
        auto until = std::chrono::steady_clock::now() + 30s;
        while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            char byte;
            if (read(bbs_output_, &byte, 1) != 1) break;
            said += byte;
        }
        if (said.rfind("port ", 0) != 0) return -1;
        caller_ = connect_to(static_cast<uint16_t>(std::stoi(said.substr(5))));
        return caller_;
    }
    int wait_for_exit() { return ::wait_for_exit(pid_, 30s); }
    // The caller hangs up.
    void hang_up()
    {
        close(caller_);
        caller_ = -1;
    }
    std::string drop_file_now() const { return file_bytes(drop_file_); }
    std::string sysop_output() const { return file_bytes(node_ / "sysop.txt"); }

private:
    std::filesystem::path door_folder_, drop_file_;
    TempFolder node_temp_{"tolvar-windows-node"};
    std::filesystem::path node_ = node_temp_.path();
    pid_t pid_ = -1;
    int bbs_output_ = -1;
    int caller_ = -1;
};

// The Linux program on the same files, handed a connected loopback socket
// as descriptor 3 the way a Linux BBS hands it over.
struct LinuxNode {
    // `host_paths`: C: is the host's root, as for a BBS that sets no drive,
    // so the door takes host paths as the Windows program does.
    // `input`: the door's standard input (-1: a pipe of the test's).
    explicit LinuxNode(const std::map<std::string, std::string>& drop_files, std::vector<std::string> arguments,
                       bool host_paths = false, std::vector<std::string> environment = {}, int input = -1)
    {
        uint16_t port = 0;
        int server = listen_on_loopback(port);
        caller = connect_to(port);
        int door_end = accept_within(server, 5s);
        close(server);
        DoorLaunch launch;
        launch.files = reading_room_files("Ein kurzer Text.\r\n");
        for (const auto& [name, bytes] : drop_files) launch.files[name] = bytes;
        launch.arguments = std::move(arguments);
        launch.map_drive_c = !host_paths;
        launch.environment = std::move(environment);
        launch.descriptors[0] = input;
        launch.descriptors[1] = kSysopFile;
        launch.descriptors[2] = kSysopFile;
        launch.descriptors[3] = door_end;
        door = std::make_unique<DoorProcess>(launch);
        close(door_end);
    }
    ~LinuxNode()
    {
        if (caller >= 0) close(caller);
    }
    void hang_up()
    {
        close(caller);
        caller = -1;
    }
    int caller = -1;
    std::unique_ptr<DoorProcess> door;
};

// What every session of these tests does: the welcome screen, the menu,
// text 1 and E.
struct Session {
    std::string text, commands;
    bool completed = false;
};

Session call_through(int socket)
{
    Caller caller(socket, socket, true);
    Session session;
    session.completed = reach_menu(caller) && read_text_and_leave(caller, "Ein kurzer Text.");
    caller.read_to_end();
    session.text = caller.text();
    session.commands = caller.telnet_commands();
    return session;
}

// With the transcript asked for, the sysop's console shows the same lines.
TEST(WindowsProgram, ACallerFromTheWindowsBbsGetsTheSameBytesAsFromTheLinuxProgram)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    LinuxNode linux_node({{"DOOR32.SYS", door32_sys("3")}}, {"DOOR32.SYS", "TOLVAR.KFG"}, false, {"TOLVAR_SCREEN=line"});
    Session on_linux = call_through(linux_node.caller);
    ASSERT_TRUE(on_linux.completed) << on_linux.text;
    int linux_status = linux_node.door->wait_for_exit(30s);

    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    // A Windows BBS names the drop file by its full path, in its own case.
    WindowsNode node(door_temp.path(), "NODE1/door32.sys", door32_sys("{handle}"), {"{drop}", "TOLVAR.KFG"},
                     {"TOLVAR_SCREEN=line"});
    int caller = node.call();
    ASSERT_GE(caller, 0) << "the Windows BBS never listened";
    Session on_windows = call_through(caller);
    EXPECT_TRUE(on_windows.completed) << on_windows.text << node.sysop_output();
    EXPECT_EQ(node.wait_for_exit(), linux_status) << node.sysop_output();
    EXPECT_EQ(linux_status, 0);

    EXPECT_EQ(on_windows.text, on_linux.text);
    // The same offers, in the same order: WILL ECHO among them.
    EXPECT_EQ(on_windows.commands, on_linux.commands);
    EXPECT_NE(on_windows.commands.find("\xFF\xFB\x01"), std::string::npos);
    std::string transcript = linux_node.door->sysop_output();
    EXPECT_NE(transcript.find("Dr\xC3\xBC" "cke <ENTER> zum Weitermachen"), std::string::npos) << transcript;
    EXPECT_EQ(node.sysop_output(), transcript);
}

// The minutes left that PCBOARD.SYS carries back, from offset 109: the
// same unless a minute of the clock turned between the two sessions.
constexpr size_t minutes_left_offset = 109;

void expect_same_write_back(const std::string& windows, const std::string& linux_bytes)
{
    ASSERT_EQ(windows.size(), linux_bytes.size());
    EXPECT_EQ(windows.substr(0, minutes_left_offset), linux_bytes.substr(0, minutes_left_offset));
    EXPECT_EQ(windows.substr(minutes_left_offset + 2), linux_bytes.substr(minutes_left_offset + 2));
    auto left = [](const std::string& bytes) {
        return static_cast<uint8_t>(bytes[minutes_left_offset]) | static_cast<uint8_t>(bytes[minutes_left_offset + 1]) << 8;
    };
    EXPECT_LE(std::abs(left(windows) - left(linux_bytes)), 1);
}

// The BBS's event half an hour away cuts the caller's minutes, which the
// door writes back.
std::string pcboard_sys()
{
    std::time_t at = std::time(nullptr) + 30 * 60;
    char event[6];
    std::strftime(event, sizeof event, "%H:%M", std::localtime(&at));
    return layout_b().put(112, event).bytes;
}

TEST(WindowsProgram, WritesPcboardSysBackAsTheLinuxProgramDoes)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    LinuxNode linux_node({{"PCBOARD.SYS", pcboard_sys()}}, {"--com1=fd:3", "PCBOARD.SYS", "TOLVAR.KFG"});
    Session on_linux = call_through(linux_node.caller);
    ASSERT_TRUE(on_linux.completed) << on_linux.text;
    ASSERT_EQ(linux_node.door->wait_for_exit(30s), 0);
    std::string linux_written = linux_node.door->read("PCBOARD.SYS");
    ASSERT_NE(linux_written, pcboard_sys()) << "the Linux program wrote nothing back";

    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    WindowsNode node(door_temp.path(), "node2/pcboard.sys", pcboard_sys(),
                     {"--com1=handle:{handle}", "{drop}", "TOLVAR.KFG"});
    int caller = node.call();
    ASSERT_GE(caller, 0);
    Session on_windows = call_through(caller);
    EXPECT_TRUE(on_windows.completed) << on_windows.text << node.sysop_output();
    EXPECT_EQ(node.wait_for_exit(), 0) << node.sysop_output();
    EXPECT_EQ(on_windows.text, on_linux.text);
    expect_same_write_back(node.drop_file_now(), linux_written);
}

// How sessions end, and the status the BBS gets for each: the Linux
// program's, whatever the system.
struct EndCase {
    const char* name;
    const char* handle;   // line 2 of DOOR32.SYS; nullptr: the caller's socket
    bool hang_up_at_menu;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class WindowsProgramEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(WindowsProgramEnds, WithTheLinuxProgramsExitStatus)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    const EndCase& c = GetParam();
    auto play = [&c](int socket, auto hang_up) {
        Caller caller(socket, socket, true);
        if (c.hang_up_at_menu) {
            EXPECT_TRUE(reach_menu(caller)) << caller.text();
            hang_up();
        } else {
            caller.read_to_end();
        }
    };
    LinuxNode linux_node({{"DOOR32.SYS", door32_sys(c.handle != nullptr ? c.handle : "3")}}, {"DOOR32.SYS", "TOLVAR.KFG"});
    play(linux_node.caller, [&] { linux_node.hang_up(); });
    int linux_status = linux_node.door->wait_for_exit(30s);

    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    WindowsNode node(door_temp.path(), "DOOR32.SYS", door32_sys(c.handle != nullptr ? c.handle : "{handle}"),
                     {"DOOR32.SYS", "TOLVAR.KFG"});
    int caller = node.call();
    ASSERT_GE(caller, 0);
    auto started = std::chrono::steady_clock::now();
    play(caller, [&] { node.hang_up(); });
    EXPECT_EQ(node.wait_for_exit(), linux_status) << node.sysop_output();
    // A hang-up ends the door at once, as on Linux, not at a time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

INSTANTIATE_TEST_SUITE_P(Sessions, WindowsProgramEnds,
                         ::testing::Values(EndCase{"caller_hangs_up_at_the_menu", nullptr, true},
                                           EndCase{"drop_file_names_no_socket", "999", false}),
                         CaseName());

// A DOOR32.SYS of comm type 0 makes the session local: the sysop is the
// caller, at keys the Windows program does not read, so it refuses the
// session as the Linux program does where nobody could sit at it.
TEST(WindowsProgram, ALocalSessionIsRefusedAsWithoutASysopTerminal)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    std::string local = door32_sys("0");
    local[0] = '0';
    int nowhere = open("/dev/null", O_RDONLY);
    LinuxNode linux_node({{"DOOR32.SYS", local}}, {"DOOR32.SYS", "TOLVAR.KFG"}, false, {}, nowhere);
    close(nowhere);
    int linux_status = linux_node.door->wait_for_exit(30s);
    ASSERT_NE(linux_status, 0) << linux_node.door->sysop_output();

    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    WindowsNode node(door_temp.path(), "DOOR32.SYS", local, {"DOOR32.SYS", "TOLVAR.KFG"});
    ASSERT_GE(node.call(), 0);
    EXPECT_EQ(node.wait_for_exit(), linux_status) << node.sysop_output();
    EXPECT_NE(node.sysop_output().find("there is no sysop terminal"), std::string::npos) << node.sysop_output();
}

// In a console the sysop is at the keyboard: a local session runs on the
// keys typed there (Wine makes a console of a terminal), and the console
// shows the session as UTF-8.
TEST(WindowsProgram, ALocalSessionRunsOnTheConsolesKeys)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    std::string local = reading_room_files("")["DORINFO1.DEF"];
    local.replace(local.find("COM1"), 4, "COM0");
    std::ofstream(door_temp.path() / "DORINFO1.DEF", std::ios::binary) << local;
    Pty console;
    termios raw{};
    tcgetattr(console.slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(console.slave, TCSANOW, &raw);
    // Wine's console writes to the terminal in the locale's charset.
    pid_t door = start_windows_door(door_temp.path(), {"DORINFO1.DEF", "TOLVAR.KFG"},
                                    {"TOLVAR_SCREEN=line", "LANG=C.UTF-8"}, console.slave, console.slave,
                                    console.slave, true);
    close(console.slave);
    console.slave = -1;
    Caller sysop(console.master, console.master);
    EXPECT_TRUE(sysop.wait_for("Dr\xC3\xBC" "cke <ENTER> zum Weitermachen")) << sysop.text();
    sysop.type("\r");
    EXPECT_TRUE(sysop.wait_for("Der erste Text")) << sysop.text();
    sysop.type("E\r");
    EXPECT_TRUE(sysop.wait_for("Returning to system")) << sysop.text();
    EXPECT_EQ(::wait_for_exit(door, 30s), 0) << sysop.text();
}

// Two nodes of one BBS run the door from one folder at once: each its own
// caller, both lines in the one session log.
TEST(WindowsProgram, TwoNodesAtOnceShareTheDoorsFolderAndItsLog)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    std::string log = "TOLVAR_LOG=" + windows_path(door_temp.path() / "tolvar.log");
    std::string node1 = "1\r\n1\r\n", node2 = "1\r\n2\r\n";
    std::string first_drop = door32_sys("{handle}"), second_drop = door32_sys("{handle}");
    second_drop.replace(second_drop.rfind(node1), node1.size(), node2);   // the node number, line 11
    WindowsNode first(door_temp.path(), "node1/DOOR32.SYS", first_drop, {"{drop}", "TOLVAR.KFG"}, {log});
    WindowsNode second(door_temp.path(), "node2/DOOR32.SYS", second_drop, {"{drop}", "TOLVAR.KFG"}, {log});
    int first_socket = first.call(), second_socket = second.call();
    ASSERT_GE(first_socket, 0);
    ASSERT_GE(second_socket, 0);
    Caller one(first_socket, first_socket, true), two(second_socket, second_socket, true);
    // Both are in the door before either leaves.
    ASSERT_TRUE(reach_menu(one)) << one.text() << first.sysop_output();
    ASSERT_TRUE(reach_menu(two)) << two.text() << second.sysop_output();
    EXPECT_TRUE(read_text_and_leave(one, "Ein kurzer Text.")) << one.text();
    EXPECT_TRUE(read_text_and_leave(two, "Ein kurzer Text.")) << two.text();
    one.read_to_end();
    two.read_to_end();
    EXPECT_EQ(first.wait_for_exit(), 0) << first.sysop_output();
    EXPECT_EQ(second.wait_for_exit(), 0) << second.sysop_output();
    std::string lines = file_bytes(door_temp.path() / "tolvar.log");
    EXPECT_NE(lines.find(" node 1 "), std::string::npos) << lines;
    EXPECT_NE(lines.find(" node 2 "), std::string::npos) << lines;
}

// The door listening for its caller itself (listen:PORT), as a sysop runs
// it without a BBS: the same bytes as from the Linux program.
TEST(WindowsProgram, AListeningLineGetsTheCallerTheSameBytes)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    uint16_t linux_port = free_port();
    DoorLaunch launch;
    launch.files = reading_room_files("Ein kurzer Text.\r\n");
    launch.environment = {"TOLVAR_COM1=listen:" + std::to_string(linux_port)};
    launch.descriptors[2] = kSysopFile;
    DoorProcess linux_door(launch);
    int linux_caller = connect_to(linux_port);
    ASSERT_GE(linux_caller, 0);
    Session on_linux = call_through(linux_caller);
    close(linux_caller);
    ASSERT_TRUE(on_linux.completed) << on_linux.text;
    int linux_status = linux_door.wait_for_exit(30s);

    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    uint16_t port = free_port();
    int log = open((door_temp.path() / "sysop.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int nowhere = open("/dev/null", O_RDONLY);
    pid_t door = start_windows_door(door_temp.path(), {"DORINFO1.DEF", "TOLVAR.KFG"},
                                    {"TOLVAR_COM1=listen:" + std::to_string(port)}, nowhere, log, log);
    close(log);
    close(nowhere);
    int caller = connect_to(port);
    ASSERT_GE(caller, 0);
    Session on_windows = call_through(caller);
    close(caller);
    EXPECT_TRUE(on_windows.completed) << on_windows.text << file_bytes(door_temp.path() / "sysop.txt");
    EXPECT_EQ(::wait_for_exit(door, 30s), linux_status) << file_bytes(door_temp.path() / "sysop.txt");
    EXPECT_EQ(on_windows.text, on_linux.text);
    EXPECT_EQ(on_windows.commands, on_linux.commands);
}

// A BBS that hands the caller over on standard input and output (pipes):
// the same bytes, and the sysop's lines kept off the caller's.
TEST(WindowsProgram, AStdioLineGetsTheCallerTheSameBytes)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    DoorLaunch launch;
    launch.files = reading_room_files("Ein kurzer Text.\r\n");
    launch.environment = {"TOLVAR_COM1=stdio"};
    launch.descriptors[2] = kSysopFile;
    DoorProcess linux_door(launch);
    Caller linux_caller(linux_door.stdout_fd(), linux_door.stdin_fd());
    ASSERT_TRUE(reach_menu(linux_caller) && read_text_and_leave(linux_caller, "Ein kurzer Text.")) << linux_caller.text();
    linux_caller.read_to_end();
    int linux_status = linux_door.wait_for_exit(30s);

    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    int to_door[2], from_door[2];
    ASSERT_EQ(pipe(to_door), 0);
    ASSERT_EQ(pipe(from_door), 0);
    int log = open((door_temp.path() / "sysop.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t door = start_windows_door(door_temp.path(), {"DORINFO1.DEF", "TOLVAR.KFG"}, {"TOLVAR_COM1=stdio"}, to_door[0],
                                    from_door[1], log);
    close(log);
    close(to_door[0]);
    close(from_door[1]);
    Caller caller(from_door[0], to_door[1]);
    EXPECT_TRUE(reach_menu(caller) && read_text_and_leave(caller, "Ein kurzer Text."))
        << caller.text() << file_bytes(door_temp.path() / "sysop.txt");
    caller.read_to_end();
    EXPECT_EQ(::wait_for_exit(door, 30s), linux_status) << file_bytes(door_temp.path() / "sysop.txt");
    close(from_door[0]);
    close(to_door[1]);
    EXPECT_EQ(caller.text(), linux_caller.text());
}

// A DOOR32.SYS of comm type 1: the BBS leaves its serial port open for the
// door, which drives it through the Windows API. Under Wine COM9 is a
// pseudo-terminal whose other end is the caller, as on Linux.
TEST(WindowsProgram, ASerialPortTheBbsLeftOpenGetsTheCallerTheSameBytes)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    std::string door32_serial = door32_sys("{handle}");
    door32_serial[0] = '1';
    auto replaced_handle = [&door32_serial](const std::string& handle) {
        std::string text = door32_serial;
        text.replace(text.find("{handle}"), 8, handle);
        return text;
    };
    auto raw_pty = [](Pty& pty) {
        termios raw{};
        tcgetattr(pty.slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(pty.slave, TCSANOW, &raw);
    };
    Session on_linux;
    int linux_status = -1;
    {
        Pty pty;
        raw_pty(pty);
        DoorLaunch launch;
        launch.files = reading_room_files("Ein kurzer Text.\r\n");
        launch.files["DOOR32.SYS"] = replaced_handle("3");
        launch.arguments = {"DOOR32.SYS", "TOLVAR.KFG"};
        launch.descriptors[1] = launch.descriptors[2] = kSysopFile;
        launch.descriptors[3] = pty.slave;
        DoorProcess door(launch);
        close(pty.slave);
        pty.slave = -1;
        Caller caller(pty.master, pty.master);
        on_linux.completed = reach_menu(caller) && read_text_and_leave(caller, "Ein kurzer Text.");
        linux_status = door.wait_for_exit(30s);
        caller.read_to_end();
        on_linux.text = caller.text();
        ASSERT_TRUE(on_linux.completed) << on_linux.text << door.sysop_output();
    }

    Pty pty;
    raw_pty(pty);
    std::filesystem::path com9 = std::filesystem::path(TOLVAR_WINEPREFIX) / "dosdevices" / "com9";
    std::filesystem::remove(com9);
    std::filesystem::create_symlink(ttyname(pty.slave), com9);
    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    WindowsNode node(door_temp.path(), "DOOR32.SYS", door32_serial, {"DOOR32.SYS", "TOLVAR.KFG"}, {}, "--serial=COM9");
    close(pty.slave);
    pty.slave = -1;
    ASSERT_EQ(node.call(), -1);   // it takes the caller on its serial port
    Caller caller(pty.master, pty.master);
    EXPECT_TRUE(reach_menu(caller) && read_text_and_leave(caller, "Ein kurzer Text.")) << caller.text() << node.sysop_output();
    EXPECT_EQ(node.wait_for_exit(), linux_status) << node.sysop_output();
    caller.read_to_end();
    std::filesystem::remove(com9);
    EXPECT_EQ(caller.text(), on_linux.text);
}

// A file the BBS has open is closed to the door as on DOS, where Windows'
// sharing modes stand for DOS's: held with no sharing, or being written
// while the door would read it in compatibility mode, which denies writers
// (the catalogue is read so). The door ends as the Linux program does when
// another program holds its lock, and says why.
struct HoldCase {
    const char* name;
    const char* option;   // of test_bbs
};

void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

class WindowsProgramFileInUse : public ::testing::TestWithParam<HoldCase> {};

TEST_P(WindowsProgramFileInUse, EndsTheDoorAsOnLinux)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    TempFolder held_temp("tolvar-windows-held");
    std::filesystem::path catalogue = held_temp.path() / "TOLVAR.KFG";
    std::ofstream(catalogue, std::ios::binary) << reading_room_files("")["TOLVAR.KFG"];

    int linux_status = -1;
    {
        int held = open(catalogue.c_str(), O_RDWR);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        LinuxNode linux_node({{"DOOR32.SYS", door32_sys("3")}}, {"DOOR32.SYS", catalogue.string()}, true);
        Caller caller(linux_node.caller, linux_node.caller, true);
        caller.read_to_end();
        linux_status = linux_node.door->wait_for_exit(30s);
        EXPECT_NE(linux_node.door->sysop_output().find("in use by another program"), std::string::npos)
            << linux_node.door->sysop_output();
        close(held);
    }
    ASSERT_NE(linux_status, 0);

    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    WindowsNode node(door_temp.path(), "DOOR32.SYS", door32_sys("{handle}"), {"DOOR32.SYS", windows_path(catalogue)},
                     {}, GetParam().option + windows_path(catalogue));
    int socket = node.call();
    ASSERT_GE(socket, 0);
    Caller caller(socket, socket, true);
    caller.read_to_end();
    EXPECT_EQ(node.wait_for_exit(), linux_status) << node.sysop_output();
    EXPECT_NE(node.sysop_output().find("in use by another program"), std::string::npos) << node.sysop_output();
}

INSTANTIATE_TEST_SUITE_P(Holds, WindowsProgramFileInUse,
                         ::testing::Values(HoldCase{"held_sharing_nothing", "--hold="},
                                           HoldCase{"being_written_sharing_everything", "--write="}),
                         CaseName());

}  // namespace

// What console_reader.exe last saw of the console: its rows of text and
// the rows of their attributes.
struct ConsoleDump {
    std::vector<std::string> text, attributes;
    bool has(const std::string& part) const
    {
        for (const std::string& row : text)
            if (row.find(part) != std::string::npos) return true;
        return false;
    }
    std::string all() const
    {
        std::string joined;
        for (const std::string& row : text) joined += row + "\n";
        return joined;
    }
};

ConsoleDump read_console_dump(const std::filesystem::path& path)
{
    ConsoleDump dump;
    std::istringstream lines(file_bytes(path));
    std::string line;
    bool attributes = false;
    while (std::getline(lines, line)) {
        if (line == "--") attributes = true;
        else (attributes ? dump.attributes : dump.text).push_back(line);
    }
    return dump;
}

// A console of the sysop's on a terminal of `rows` rows (Wine makes its
// window the terminal's size), the door in it with `environment` and the
// Windows variables `settings` (NAME=VALUE); what Wine writes to the
// terminal is read away all along, so that it never waits.
class ConsoleSession {
public:
    ConsoleSession(const std::filesystem::path& folder, unsigned short rows,
                   const std::vector<std::string>& environment = {}, const std::vector<std::string>& settings = {})
    {
        winsize size{};
        size.ws_row = rows;
        size.ws_col = 80;
        ioctl(console_.slave, TIOCSWINSZ, &size);
        termios raw{};
        tcgetattr(console_.slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(console_.slave, TCSANOW, &raw);
        std::vector<std::string> variables = {"LANG=C.UTF-8"};
        variables.insert(variables.end(), environment.begin(), environment.end());
        std::vector<std::string> arguments = {windows_path(dump_path_)};
        for (const std::string& setting : settings) arguments.push_back("--set=" + setting);
        for (const char* word : {"--", "", "DORINFO1.DEF", "TOLVAR.KFG"}) arguments.push_back(word);
        arguments[arguments.size() - 3] = windows_path(windows_dir / "tolvar.exe");
        door_ = start_windows_program("console_reader.exe", folder, arguments, variables, console_.slave, console_.slave, console_.slave, true);
        close(console_.slave);
        console_.slave = -1;
        drainer_ = std::thread([this] {
            char bytes[4096];
            while (!stop_) {
                pollfd ready{console_.master, POLLIN, 0};
                if (poll(&ready, 1, 50) > 0 && read(console_.master, bytes, sizeof bytes) <= 0) break;
            }
        });
    }
    ~ConsoleSession()
    {
        if (door_ > 0) {
            kill(door_, SIGKILL);
            ::wait_for_exit(door_, 5s);
        }
        stop_ = true;
        drainer_.join();
    }
    // The console once it shows `cue`, or as it is after 30 s.
    ConsoleDump wait_for(const std::string& cue)
    {
        ConsoleDump dump;
        for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
            dump = read_console_dump(dump_path_);
            if (dump.has(cue)) break;
            std::this_thread::sleep_for(50ms);
        }
        return dump;
    }
    // Ctrl-C as the console sends it (Wine's console makes no event of the
    // key from a terminal).
    void control_c() { std::ofstream(dump_path_.string() + ".ctrl-c").put('x'); }
    void type(const std::string& keys)
    {
        EXPECT_EQ(write(console_.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    int wait_for_exit()
    {
        int status = ::wait_for_exit(door_, 30s);
        door_ = -1;
        return status;
    }

private:
    Pty console_;
    TempFolder dump_temp_{"tolvar-windows-console"};
    std::filesystem::path dump_path_ = dump_temp_.path() / "console.txt";
    pid_t door_ = -1;
    std::atomic<bool> stop_{false};
    std::thread drainer_;
};

// In a console, with no line mode asked for, the sysop sees the PC's screen
// itself: its glyphs and colours cell for cell, the status rows below the
// caller window, and on a console of 24 rows the bottom status row folded
// away. The console shows what it showed before once the door has closed.
struct ConsoleRows {
    unsigned short rows;
    bool folded;
};

class WindowsConsoleScreen : public ::testing::TestWithParam<ConsoleRows> {};

TEST_P(WindowsConsoleScreen, ShowsThePcsScreen)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    std::string local = reading_room_files("")["DORINFO1.DEF"];
    local.replace(local.find("COM1"), 4, "COM0");
    std::ofstream(door_temp.path() / "DORINFO1.DEF", std::ios::binary) << local;
    ConsoleSession console(door_temp.path(), GetParam().rows);
    ConsoleDump shown = console.wait_for("Dr\xC3\xBC" "cke <ENTER> zum Weitermachen");
    ASSERT_TRUE(shown.has("Dr\xC3\xBC" "cke <ENTER> zum Weitermachen")) << shown.all();
    ASSERT_EQ(shown.text.size(), GetParam().rows) << shown.all();
    ASSERT_EQ(shown.attributes.size(), GetParam().rows) << shown.all();
    // The caller window in the door's grey on black; the status row below
    // it black on grey, the caller's name in it.
    const std::string& status_row = shown.text[23];
    EXPECT_NE(status_row.find("ERIKA MUSTER"), std::string::npos) << shown.all();
    EXPECT_EQ(shown.attributes[23].substr(2 * 20, 2), "70") << shown.attributes[23];
    EXPECT_EQ(shown.attributes[2].substr(0, 2), "07") << shown.attributes[2];
    bool folded = status_row.find("(row 25 folded away)") != std::string::npos;
    EXPECT_EQ(folded, GetParam().folded) << shown.all();
    EXPECT_EQ(shown.has("ALT-H=Help"), !GetParam().folded) << shown.all();
    console.type("\r");
    shown = console.wait_for("Der erste Text");
    EXPECT_TRUE(shown.has("Der erste Text")) << shown.all();
    // Code page 437's box characters as their glyphs.
    EXPECT_TRUE(shown.has("\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80")) << shown.all();
    EXPECT_FALSE(shown.has("Willkommen")) << shown.all();
    console.type("E\r");
    EXPECT_EQ(console.wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowsConsoleScreen,
                         ::testing::Values(ConsoleRows{25, false}, ConsoleRows{24, true}),
                         [](const auto& sizes) { return std::to_string(sizes.param.rows) + "Rows"; });

// F5 runs COMSPEC in the console (its own buffer: the PC's screen gives way
// to it) while the caller's line goes on: the standby line reaches the
// caller and what the caller types meanwhile is read. The PC's screen comes
// back when the program ends.
TEST(WindowsConsoleScreen, F5RunsComspecWhileTheLineGoesOn)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    std::filesystem::path go = door_temp.path() / "go";
    uint16_t port = free_port();
    ConsoleSession console(door_temp.path(), 25,
                           {"TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port) + ",raw,speed=9600",
                            "TEST_SHELL_GO=" + windows_path(go)},
                           {"COMSPEC=" + windows_path(windows_dir / "test_shell.exe")});
    int socket = connect_to(port);
    ASSERT_GE(socket, 0);
    Caller caller(socket, socket);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    ASSERT_TRUE(console.wait_for("[E]nde : ").has("ERIKA MUSTER"));

    console.type("\x1b[15~");   // F5
    ConsoleDump shown = console.wait_for("IN-THE-SHELL");
    EXPECT_TRUE(shown.has("IN-THE-SHELL")) << shown.all();
    EXPECT_FALSE(shown.has("ERIKA MUSTER")) << shown.all();
    EXPECT_TRUE(caller.wait_for("Sysop has exited to DOS, please standby ...\r\n")) << caller.text();
    caller.type("1\r");   // text 1, typed while the sysop is away
    std::this_thread::sleep_for(300ms);
    std::ofstream(go).put('x');
    EXPECT_TRUE(caller.wait_for("Sysop has returned. Thanks for waiting.")) << caller.text();
    EXPECT_TRUE(caller.wait_for("Ein kurzer Text.")) << caller.text();
    shown = console.wait_for("ERIKA MUSTER");
    EXPECT_TRUE(shown.has("ERIKA MUSTER")) << shown.all();
    EXPECT_FALSE(shown.has("IN-THE-SHELL")) << shown.all();

    console.type("\x1b[19~");   // F8: the caller is thrown out
    EXPECT_EQ(console.wait_for_exit(), 0);
    close(socket);
}

// Ctrl-C and Ctrl-Break are console control events on Windows, sent to
// every program in the console. Typed at the door's menu, one ends the
// session in order as SIGINT does on Linux; typed while F5's program has
// the console, it is that program's alone and the session goes on.
struct ControlKeyCase {
    const char* name;
    bool in_the_shell;
};

class WindowsControlKeys : public ::testing::TestWithParam<ControlKeyCase> {};

TEST_P(WindowsControlKeys, CtrlCIsTheDoorsOnlyWhileItHasTheConsole)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    uint16_t port = free_port();
    ConsoleSession console(door_temp.path(), 25,
                           {"TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port) + ",raw,speed=9600",
                            "TOLVAR_LOG=session.log", "TEST_SHELL_GO=" + windows_path(door_temp.path() / "never")},
                           {"COMSPEC=" + windows_path(windows_dir / "test_shell.exe")});
    int socket = connect_to(port);
    ASSERT_GE(socket, 0);
    Caller caller(socket, socket);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    ASSERT_TRUE(console.wait_for("[E]nde : ").has("ERIKA MUSTER"));
    if (GetParam().in_the_shell) {
        console.type("\x1b[15~");   // F5: the shell waits for good
        ASSERT_TRUE(console.wait_for("IN-THE-SHELL").has("IN-THE-SHELL"));
        ASSERT_TRUE(caller.wait_for("Sysop has exited to DOS, please standby ...\r\n")) << caller.text();
    }
    console.control_c();
    if (GetParam().in_the_shell) {
        // The shell's program ends on it; the door takes the console back.
        EXPECT_TRUE(caller.wait_for("Sysop has returned. Thanks for waiting.")) << caller.text();
        caller.type("1\r");
        EXPECT_TRUE(caller.wait_for("Ein kurzer Text.")) << caller.text();
        EXPECT_EQ(file_bytes(door_temp.path() / "session.log").find("Ctrl-Break"), std::string::npos);
        console.type("\x1b[19~");   // F8
    }
    EXPECT_EQ(console.wait_for_exit(), 0);
    std::string log = file_bytes(door_temp.path() / "session.log");
    EXPECT_EQ(log.find("exit Ctrl-Break reason 0") != std::string::npos, !GetParam().in_the_shell) << log;
    close(socket);
}

INSTANTIATE_TEST_SUITE_P(Phases, WindowsControlKeys,
                         ::testing::Values(ControlKeyCase{"AtTheMenu", false}, ControlKeyCase{"InTheShell", true}),
                         CaseName());

// F5 with the command interpreter Windows names (Wine's cmd.exe): the sysop
// types commands in the console until "exit" gives it back to the door.
TEST(WindowsConsoleScreen, F5RunsCmdExeUntilTheSysopExits)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    TempFolder door_temp("tolvar-windows-door");
    write_door_files(door_temp.path());
    uint16_t port = free_port();
    ConsoleSession console(door_temp.path(), 25,
                           {"TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port) + ",raw,speed=9600"});
    int socket = connect_to(port);
    ASSERT_GE(socket, 0);
    Caller caller(socket, socket);
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    ASSERT_TRUE(console.wait_for("[E]nde : ").has("ERIKA MUSTER"));
    console.type("\x1b[15~");   // F5
    ASSERT_TRUE(caller.wait_for("Sysop has exited to DOS, please standby ...\r\n")) << caller.text();
    console.type("echo IN-CMD-%COMSPEC:~-7%\r");
    ConsoleDump shown = console.wait_for("IN-CMD-cmd.exe");
    EXPECT_TRUE(shown.has("IN-CMD-cmd.exe")) << shown.all();
    console.type("exit\r");
    EXPECT_TRUE(caller.wait_for("Sysop has returned. Thanks for waiting.")) << caller.text();
    console.type("\x1b[19~");   // F8
    EXPECT_EQ(console.wait_for_exit(), 0);
    close(socket);
}

// `--check` on Windows: the same findings and exit status as the Linux
// program's for the same folder, the path in the sysop's backslashes and a
// way to mend it that Windows has (no unix2dos there).
namespace {

struct CheckRun {
    int status = -1;
    std::string output;
};

CheckRun run_check(const std::filesystem::path& folder, bool windows)
{
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = -1;
    if (windows) {
        int nowhere = open("/dev/null", O_RDONLY);
        pid = start_windows_door(folder, {"--check", "TOLVAR.KFG"}, {}, nowhere, out[1], out[1]);
        close(nowhere);
    } else {
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            if (chdir(folder.c_str()) != 0) _exit(126);
            execl(TOLVAR_BINARY, TOLVAR_BINARY, "--check", "TOLVAR.KFG", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    close(out[1]);
    CheckRun run;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, got);
    close(out[0]);
    run.status = ::wait_for_exit(pid, 60s);
    return run;
}

}  // namespace

TEST(WindowsProgram, CheckFindsWhatTheLinuxProgramFinds)
{
    SKIP_UNLESS_WINDOWS_RUNS();
    TempFolder door_temp("tolvar-windows-check");
    write_door_files(door_temp.path());
    CheckRun linux_clean = run_check(door_temp.path(), false);
    CheckRun windows_clean = run_check(door_temp.path(), true);
    EXPECT_EQ(linux_clean.status, 0) << linux_clean.output;
    EXPECT_EQ(windows_clean.status, 0) << windows_clean.output;
    EXPECT_NE(windows_clean.output.find("all well"), std::string::npos) << windows_clean.output;

    // The welcome screen saved by a Linux editor: LF line ends.
    std::ofstream(door_temp.path() / "tol_welc.ans", std::ios::binary) << "Willkommen\nin der Lesestube\n";
    CheckRun linux_run = run_check(door_temp.path(), false);
    CheckRun windows_run = run_check(door_temp.path(), true);
    EXPECT_EQ(linux_run.status, 1) << linux_run.output;
    EXPECT_EQ(windows_run.status, 1) << windows_run.output;
    EXPECT_NE(windows_run.output.find("LF-only line ends (2 of 2 lines)"), std::string::npos) << windows_run.output;
    EXPECT_NE(windows_run.output.find("CR LF"), std::string::npos) << windows_run.output;
    EXPECT_EQ(windows_run.output.find("unix2dos"), std::string::npos) << windows_run.output;
    EXPECT_NE(windows_run.output.find("1 problem"), std::string::npos) << windows_run.output;
}
