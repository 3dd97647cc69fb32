// The built program started as each Linux BBS package starts a native door:
// the drop file that BBS writes (its fields, the case of its name, its line
// ends, an absolute path in a node folder away from the door's own), the
// caller's line as it hands it over, and the command line as the sysop
// writes it in the BBS's door configuration. A caller goes through the
// welcome screen, the menu, a text and E.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dropfile/drop_files.h"
#include "dropfile/pcboard_images.h"
#include "support/case_name.h"
#include "support/door_process.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// How the BBS hands the caller over.
enum class Line {
    socket,        // its TCP connection to the caller, inherited as descriptor `handed_fd`
    one_pty,       // one pseudo-terminal for standard input, output and error
    connect_back,  // the door connects to a loopback port the BBS listens on
};
// How it runs the command line: split at blanks and run as it is in the
// door's folder, or given to /bin/sh -c in the BBS's own folder.
enum class Runs { as_argv, by_shell };

constexpr int handed_fd = 7;   // the socket's number, as the BBS's %h gives it

struct BbsLaunch {
    const char* name;
    const char* drop_file;            // below the BBS's own folder
    std::string (*drop_bytes)();
    Line line;
    Runs runs;
    // {tolvar} the program, {door} its folder, {drop} the drop file's
    // absolute path, {socket} the handed-over descriptor, {port} the BBS's
    // loopback port.
    const char* command;
    std::string enter;                // what the caller's terminal sends for Enter
    bool telnet;                      // the line carries telnet
    bool written_back = false;        // PCBOARD.SYS: the BBS reads it back
};

void PrintTo(const BbsLaunch& c, std::ostream* out) { *out << c.name; }

std::string door_sys(const char* port, char date_separator)
{
    auto date = [&](const char* month, const char* day, const char* year) {
        return std::string(month) + date_separator + day + date_separator + year;
    };
    return ended({port, "38400", "8", "1", "38400", "Y", "N", "Y", "Y", "ERIKA MUSTER", "BERLIN", "030 123456",
                  "030 654321", "", "50", "12", date("12", "22", "26"), "3600", "60", "GR", "24", "N", "", "1",
                  date("12", "31", "27"), "7", "Z", "0", "0", "0", "9999", date("01", "01", "80"), "/bbs/data",
                  "/bbs/data", "SYSOP", "ERIKA", "00:00", "Y", "Y", "N", "7", "0", date("12", "22", "26"), "22:00",
                  "23:00", "32767", "0", "0", "0", "", "0", "0"},
                 "\n");
}

std::string with_line_ends(const std::string& lf_text, const std::string& line_end)
{
    std::string text;
    for (char c : lf_text) text += c == '\n' ? line_end : std::string(1, c);
    return text;
}

// A Unix BBS writes its text drop files with LF alone.
std::string synchronet_door_sys() { return door_sys("COM1:", '-'); }
std::string enigma_door_sys() { return with_line_ends(door_sys("COM1:", '/'), "\r\n"); }
std::string wwiv_door_sys() { return door_sys("COM1", '/'); }

std::string dorinfo(const char* speed_line)
{
    return crlf({"TEST BBS", "SAM", "SYSOP", "COM1", speed_line, "0", "ERIKA", "MUSTER", "BERLIN", "1", "50", "60"});
}
std::string enigma_dorinfo() { return dorinfo("38400"); }

// Comm type 2: the handed-over telnet socket, named on line 2, is the line;
// the command line has no line option.
std::string door32_sys(const char* bbs, const std::string& line_end)
{
    return ended({"2", std::to_string(handed_fd), "38400", bbs, "7", "ERIKA MUSTER", "ERIKA", "50", "60", "1", "1"},
                 line_end);
}
std::string mystic_door32_sys() { return door32_sys("Mystic BBS 1.12", "\r\n"); }
std::string talisman_door32_sys() { return door32_sys("Talisman 0.50", "\n"); }

// HH:MM of the local clock `minutes` from now.
std::string clock_in(int minutes)
{
    std::time_t at = std::time(nullptr) + minutes * 60;
    char text[6];
    std::strftime(text, sizeof text, "%H:%M", std::localtime(&at));
    return text;
}

// An RLogin caller: the word in the connect-speed field, cut to its five
// characters. The BBS event half an hour away cuts the minutes left, and the
// door writes them back.
constexpr int event_minutes = 30;
std::string synchronet_pcboard_sys() { return layout_b().put(18, "RLogi").put(112, clock_in(event_minutes)).bytes; }

const BbsLaunch launches[] = {
    {"synchronet_telnet", "sbbs/node1/DOOR.SYS", synchronet_door_sys, Line::socket, Runs::as_argv,
     "{tolvar} --com1=fd:{socket} {drop} TOLVAR.KFG", std::string("\r\0", 2), true},
    {"synchronet_rlogin_pcboard", "sbbs/node2/PCBOARD.SYS", synchronet_pcboard_sys, Line::socket, Runs::as_argv,
     "{tolvar} --com1=fd:{socket},raw {drop} TOLVAR.KFG", "\r", false, true},
    {"enigma_socket", "enigma/node1/DOOR.SYS", enigma_door_sys, Line::connect_back, Runs::as_argv,
     "{tolvar} --com1=connect:127.0.0.1:{port},raw {drop} TOLVAR.KFG", "\r", false},
    // ENiGMA does the telnet itself and hands on a telnet caller's bytes as
    // they came: CR NUL for Enter from a client whose binary mode it refused.
    {"enigma_socket_telnet_caller", "enigma/node3/DOOR.SYS", enigma_door_sys, Line::connect_back, Runs::as_argv,
     "{tolvar} --com1=connect:127.0.0.1:{port},raw {drop} TOLVAR.KFG", std::string("\r\0", 2), false},
    {"enigma_stdio", "enigma/node2/DORINFO2.DEF", enigma_dorinfo, Line::one_pty, Runs::as_argv,
     "{tolvar} --com1=stdio {drop} TOLVAR.KFG", "\r", false},
    {"mystic_door32", "mystic/temp1/DOOR32.SYS", mystic_door32_sys, Line::socket, Runs::by_shell,
     "cd {door} && {tolvar} {drop} TOLVAR.KFG", "\r\n", true},
    {"wwiv", "wwiv/e/1/temp/door.sys", wwiv_door_sys, Line::socket, Runs::by_shell,
     "cd {door} && {tolvar} --com1=fd:{socket} {drop} TOLVAR.KFG", "\r\n", true},
    {"talisman", "talisman/temp/1/door32.sys", talisman_door32_sys, Line::socket, Runs::as_argv,
     "{tolvar} {drop} TOLVAR.KFG", std::string("\r\0", 2), true},
};

std::string replaced(std::string text, const std::string& name, const std::string& value)
{
    for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
    return text;
}

// One BBS node: its folder elsewhere, the door's folder (the current
// directory the BBS starts the door in), the running program and the
// caller's end of the line.
class BbsNode {
public:
    explicit BbsNode(const BbsLaunch& launch) : launch_(launch)
    {
        door_ = base_ / "doors" / "tolvar";
        std::filesystem::create_directories(door_);
        write(door_ / "TOLVAR.KFG", "TEXT1.TXT\r\nDer erste Text\r\n");
        write(door_ / "TEXT1.TXT", "Ein kurzer Text.\r\n");
        write(door_ / "TOLVAR.HLP", "Hilfe.\r\n");
        write(door_ / "tol_welc.ans", "Willkommen!\r\n");
        drop_file_ = base_ / launch.drop_file;
        std::filesystem::create_directories(drop_file_.parent_path());
        drop_bytes_ = launch.drop_bytes();
        write(drop_file_, drop_bytes_);
    }
    ~BbsNode()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (caller_fd_ >= 0) close(caller_fd_);
    }

    // Starts the door as the BBS does; false when the line could not be set up.
    bool start()
    {
        uint16_t port = 0;
        int server = -1, door_end = -1;
        if (launch_.line == Line::socket) {
            server = listen_on_loopback(port);
            caller_fd_ = connect_to(port);
            door_end = accept_within(server, 5s);
            close(server);
            if (caller_fd_ < 0 || door_end < 0) return false;
        } else if (launch_.line == Line::connect_back) {
            server = listen_on_loopback(port);
            if (server < 0) return false;
        }
        std::string command = replaced(launch_.command, "{tolvar}", TOLVAR_BINARY);
        command = replaced(command, "{door}", door_.string());
        command = replaced(command, "{drop}", drop_file_.string());
        command = replaced(command, "{socket}", std::to_string(handed_fd));
        command = replaced(command, "{port}", std::to_string(port));

        if (launch_.line == Line::one_pty) {
            winsize size{24, 80, 0, 0};
            pid_ = forkpty(&caller_fd_, nullptr, nullptr, &size);
        } else {
            pid_ = fork();
        }
        if (pid_ == 0) run_door(command, door_end);
        if (door_end >= 0) close(door_end);
        if (launch_.line == Line::connect_back) {
            caller_fd_ = accept_within(server, 20s);
            close(server);
        }
        return pid_ > 0 && caller_fd_ >= 0;
    }

    int caller_fd() const { return caller_fd_; }
    int wait_for_exit() { return ::wait_for_exit(pid_, 30s); }
    std::string drop_file_now() const { return file_bytes(drop_file_); }
    const std::string& drop_file_before() const { return drop_bytes_; }
    std::string sysop_output() const { return file_bytes(base_ / "sysop.txt"); }

private:
    static void write(const std::filesystem::path& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    [[noreturn]] void run_door(const std::string& command, int door_end)
    {
        if (launch_.line != Line::one_pty) {
            int nowhere = open("/dev/null", O_RDONLY);
            int log = open((base_ / "sysop.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(nowhere, 0);
            dup2(log, 1);
            dup2(log, 2);
        }
        if (caller_fd_ >= 0 && launch_.line != Line::one_pty) close(caller_fd_);   // the caller's end stays with the caller
        if (door_end >= 0) {
            if (door_end != handed_fd) dup2(door_end, handed_fd);
            fcntl(handed_fd, F_SETFD, 0);   // inherited across exec, as the BBS leaves it
        }
        if (chdir((launch_.runs == Runs::by_shell ? base_ : door_).c_str()) != 0) _exit(126);
        std::vector<std::string> words;
        if (launch_.runs == Runs::by_shell) {
            words = {"/bin/sh", "-c", command};
        } else {
            std::istringstream split(command);
            for (std::string word; split >> word;) words.push_back(word);
        }
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::string path = "PATH=/usr/bin:/bin", home = "HOME=" + base_.string();
        char* environment[] = {path.data(), home.data(), nullptr};
        execve(argv[0], argv.data(), environment);
        _exit(127);
    }

    const BbsLaunch& launch_;
    // Removed after the destructor has ended the program.
    TempFolder temp_{"tolvar-bbs"};
    std::filesystem::path base_ = temp_.path(), door_, drop_file_;
    std::string drop_bytes_;
    pid_t pid_ = -1;
    int caller_fd_ = -1;
};

// The BBS finds its PCBOARD.SYS as long as it was, every field in place, and
// the minutes left as the event cut them: half an hour, or a minute less
// when the clock turned a minute meanwhile.
void expect_written_back(const std::string& before, const std::string& after)
{
    ASSERT_EQ(after.size(), before.size());
    constexpr size_t minutes_left_offset = 109;
    EXPECT_EQ(after.substr(0, minutes_left_offset), before.substr(0, minutes_left_offset));
    EXPECT_EQ(after.substr(minutes_left_offset + 2), before.substr(minutes_left_offset + 2));
    int left = static_cast<uint8_t>(after[minutes_left_offset]) | static_cast<uint8_t>(after[minutes_left_offset + 1]) << 8;
    EXPECT_GE(left, event_minutes - 2);
    EXPECT_LE(left, event_minutes);
}

class BbsLaunches : public ::testing::TestWithParam<BbsLaunch> {};

TEST_P(BbsLaunches, CallerReadsATextAndLeaves)
{
    const BbsLaunch& c = GetParam();
    BbsNode node(c);
    ASSERT_TRUE(node.start());
    Caller caller(node.caller_fd(), node.caller_fd(), c.telnet);
    ASSERT_TRUE(reach_menu(caller, c.enter)) << caller.text() << node.sysop_output();
    caller.type("1" + c.enter);
    ASSERT_TRUE(caller.wait_for("Ein kurzer Text.")) << caller.text();
    ASSERT_TRUE(caller.wait_for(welcome_enter_cue)) << caller.text();
    caller.type(c.enter);
    ASSERT_TRUE(caller.wait_for(menu_cue)) << caller.text();
    caller.type("E" + c.enter);
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    caller.read_to_end();
    EXPECT_EQ(node.wait_for_exit(), 0) << node.sysop_output();

    const std::string& text = caller.text();
    // The caller's terminal gets code page 437, and nothing of the sysop's
    // transcript, which is UTF-8 ("Dr\xC3\xBC" "cke").
    EXPECT_NE(text.find("Dr\x81" "cke <ENTER> zum Weitermachen"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xC3\xBC"), std::string::npos) << text;
    EXPECT_EQ(text.find("tolvar:"), std::string::npos) << text;
    if (c.telnet) {
        EXPECT_NE(caller.telnet_commands().find("\xFF\xFB\x01"), std::string::npos);   // WILL ECHO, never answered
    } else {
        EXPECT_EQ(text.find('\xFF'), std::string::npos) << "telnet bytes on a raw line";
    }
    if (c.written_back) expect_written_back(node.drop_file_before(), node.drop_file_now());
}

INSTANTIATE_TEST_SUITE_P(Bbses, BbsLaunches, ::testing::ValuesIn(launches), CaseName());

}  // namespace
