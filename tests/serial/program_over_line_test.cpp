// The built program with a caller on a real connection: a telnet socket and
// standard input and output. The caller reads a text and leaves with E, or
// hangs up in the middle of a display.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A folder with a remote caller's DORINFO1.DEF on COM1, a catalogue of one
// text, and the program running in it.
class Door {
public:
    // `handed_over` becomes the program's descriptor 3, as a BBS hands over its socket.
    Door(const std::string& line, const std::string& text, int handed_over = -1)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvar-line-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        write("DORINFO1.DEF", "TEST BBS\r\nSYS\r\nOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n"
                              "1\r\n10\r\n30\r\n");
        write("TOLVAR.KFG", "TEXT1.TXT\r\nDer erste Text\r\n");
        write("TEXT1.TXT", text);
        write("TOLVAR.HLP", "Hilfe.\r\n");
        write("tol_welc.ans", "Willkommen!\r\n");
        std::vector<std::string> environment = {"TOLVAR_COM1=" + line, "TOLVAR_SCREEN=none",
                                                "TOLVAR_DRIVE_C=" + folder_.string(), "PATH=/usr/bin:/bin"};
        int to_door[2], from_door[2];
        EXPECT_EQ(pipe(to_door), 0);
        EXPECT_EQ(pipe(from_door), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_door[0], 0);
            int log = open((folder_ / "sysop.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The sysop's console is standard output unless the caller is there.
            dup2(line == "stdio" ? from_door[1] : log, 1);
            dup2(log, 2);
            if (handed_over >= 0) dup2(handed_over, 3);
            if (chdir(folder_.c_str()) != 0) _exit(126);
            std::vector<char*> env;
            for (std::string& entry : environment) env.push_back(entry.data());
            env.push_back(nullptr);
            char program[] = TOLVAR_BINARY, drop[] = "DORINFO1.DEF", catalogue[] = "TOLVAR.KFG";
            char* argv[] = {program, drop, catalogue, nullptr};
            execve(program, argv, env.data());
            _exit(127);
        }
        close(to_door[0]);
        close(from_door[1]);
        stdin_ = to_door[1];
        stdout_ = from_door[0];
    }
    ~Door()
    {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(stdin_);
        close(stdout_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The exit status, or -1 when the program has not ended within `limit`.
    int wait_for_exit(std::chrono::seconds limit)
    {
        auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    std::string sysop_output() const
    {
        std::ifstream in(folder_ / "sysop.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void signal(int number) const { kill(pid_, number); }
    int stdin_fd() const { return stdin_; }
    int stdout_fd() const { return stdout_; }

private:
    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
};

// The caller's end: reads what the door sends (telnet commands left out)
// and types.
class Caller {
public:
    Caller(int read_fd, int write_fd) : in_(read_fd), out_(write_fd) {}

    // Reads until `cue` has arrived; false when the door stops sending first.
    bool wait_for(const std::string& cue, std::chrono::seconds limit = 20s)
    {
        auto until = std::chrono::steady_clock::now() + limit;
        while (text_.find(cue, looked_) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= until || !read_some(100)) return false;
        }
        looked_ = text_.find(cue, looked_) + cue.size();
        return true;
    }
    void type(const std::string& keys) { EXPECT_EQ(::write(out_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
    // Everything until the door closes the connection.
    void read_to_end()
    {
        auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until && read_some(100)) {}
    }
    const std::string& text() const { return text_; }
    const std::string& telnet_commands() const { return commands_; }

private:
    bool read_some(int milliseconds)
    {
        pollfd ready{in_, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) <= 0) return true;
        char buffer[4096];
        ssize_t n = read(in_, buffer, sizeof buffer);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) take(static_cast<uint8_t>(buffer[i]));
        return true;
    }
    void take(uint8_t byte)
    {
        // IAC, then a command byte, then an option byte for WILL/WONT/DO/DONT.
        if (iac_left_ > 0) {
            commands_ += static_cast<char>(byte);
            if (iac_left_ == 2 && byte == 0xFF) {
                text_ += '\xFF';
                iac_left_ = 0;
                return;
            }
            iac_left_ = (iac_left_ == 2 && byte >= 0xFB) ? 1 : 0;
            return;
        }
        if (byte == 0xFF && telnet_) {
            commands_ += '\xFF';
            iac_left_ = 2;
            return;
        }
        text_ += static_cast<char>(byte);
    }

    int in_, out_;
    std::string text_, commands_;
    size_t looked_ = 0;
    int iac_left_ = 0;

public:
    bool telnet_ = false;
};

uint16_t free_port()
{
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

int connect_to(uint16_t port)
{
    for (int tries = 0; tries < 200; ++tries) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        close(fd);
        std::this_thread::sleep_for(25ms);
    }
    return -1;
}

const char menu_cue[] = "[E]nde : ";
const char enter_cue[] = "Weitermachen";

// Every session opens the same way: the welcome screen's Enter prompt,
// answered, brings the menu.
bool reach_menu(Caller& caller)
{
    if (!caller.wait_for(enter_cue)) return false;
    caller.type("\r");
    return caller.wait_for(menu_cue);
}

std::string numbered_lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    return text;
}

TEST(ProgramOverLine, TelnetCallerReadsATextAndLeaves)
{
    uint16_t port = free_port();
    Door door("listen:127.0.0.1:" + std::to_string(port), "Ein kurzer Text.\r\n");
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd);
    caller.telnet_ = true;
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    EXPECT_NE(caller.telnet_commands().find("\xFF\xFB\x01"), std::string::npos);   // WILL ECHO
    caller.type("1\r\n");   // a client's Enter: the LF must not reach the door
    ASSERT_TRUE(caller.wait_for("Ein kurzer Text.")) << caller.text();
    ASSERT_TRUE(caller.wait_for(enter_cue)) << caller.text();
    caller.type(std::string("\r\0", 2));
    ASSERT_TRUE(caller.wait_for(menu_cue)) << caller.text();
    caller.type("E\r\n");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(fd);
}

TEST(ProgramOverLine, SocketHandedOverByTheBbs)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Door door("fd:3,telnet", "Ein kurzer Text.\r\n", pair[1]);
    close(pair[1]);
    Caller caller(pair[0], pair[0]);
    caller.telnet_ = true;
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(pair[0]);
}

TEST(ProgramOverLine, CallerOnStandardInputAndOutput)
{
    Door door("stdio", "Ein kurzer Text.\r\n");
    Caller caller(door.stdout_fd(), door.stdin_fd());
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("Ein kurzer Text.")) << caller.text();
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("E\r");
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    EXPECT_EQ(caller.text().find("tolvar:"), std::string::npos);   // nothing of the sysop's on the line
}

TEST(ProgramOverLine, HeadlessSysopSeesEveryLineOfALongTextOnItsOwnLine)
{
    // Past the caller window's last row the line feeds scroll the window
    // instead of reaching DOS; the sysop's transcript must still break there.
    Door door("stdio", numbered_lines(40));
    Caller caller(door.stdout_fd(), door.stdin_fd());
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("More:")) << caller.text();
    caller.type("NS\r");
    ASSERT_TRUE(caller.wait_for("Zeile 40")) << caller.text();
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("E\r");
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    std::string sysop = door.sysop_output();
    for (int i = 1; i < 40; ++i) {
        std::string pair = "Zeile " + std::to_string(i) + "\nZeile " + std::to_string(i + 1) + "\n";
        EXPECT_NE(sysop.find(pair), std::string::npos) << pair << sysop;
    }
    // Every page of the menu comes after a clear screen: a line of its own,
    // not the tail of the erased Enter prompt. The exit line ends too.
    int pages = 0;
    for (size_t at = sysop.find("Tolvarin Version 1.0"); at != std::string::npos;
         at = sysop.find("Tolvarin Version 1.0", at + 1), ++pages) {
        EXPECT_TRUE(at == 0 || sysop[at - 1] == '\n') << sysop.substr(at < 60 ? 0 : at - 60, 80);
    }
    EXPECT_EQ(pages, 2) << sysop;
    ASSERT_FALSE(sysop.empty());
    EXPECT_EQ(sysop.back(), '\n') << sysop;
}

TEST(ProgramOverLine, CallerHangingUpMidDisplayEndsTheDoor)
{
    uint16_t port = free_port();
    Door door("listen:127.0.0.1:" + std::to_string(port) + ",speed=2400", numbered_lines(2000));
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd);
    caller.telnet_ = true;
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("Zeile 3")) << caller.text();
    close(fd);   // gone in the middle of the page
    EXPECT_EQ(door.wait_for_exit(30s), 0);
    EXPECT_NE(door.sysop_output().find("CARRIER LOST!!"), std::string::npos) << door.sysop_output();
}

TEST(ProgramOverLine, SigtermClosesTheDoorTheOrderlyWay)
{
    uint16_t port = free_port();
    Door door("listen:127.0.0.1:" + std::to_string(port), "x\r\n");
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd);
    caller.telnet_ = true;
    ASSERT_TRUE(reach_menu(caller)) << caller.text();
    door.signal(SIGTERM);
    ASSERT_TRUE(caller.wait_for("Returning to system, Please wait...")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(20s), 0);
    close(fd);
}

TEST(ProgramOverLine, ALineThatCannotBeOpenedStopsBeforeTheDoorOpens)
{
    Door door("serial:/nonexistent/ttyS9", "x");
    EXPECT_NE(door.wait_for_exit(20s), 0);
    EXPECT_NE(door.sysop_output().find("TOLVAR_COM1: cannot open serial device /nonexistent/ttyS9"), std::string::npos)
        << door.sysop_output();
}

}  // namespace
