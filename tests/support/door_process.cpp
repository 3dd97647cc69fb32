#include "support/door_process.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

std::map<std::string, std::string> reading_room_files(const std::string& text)
{
    return {{"DORINFO1.DEF", "TEST BBS\r\nSYS\r\nOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n"
                             "1\r\n10\r\n30\r\n"},
            {"TOLVAR.KFG", "TEXT1.TXT\r\nDer erste Text\r\n"},
            {"TEXT1.TXT", text},
            {"TOLVAR.HLP", "Hilfe.\r\n"},
            {"tol_welc.ans", "Willkommen!\r\n"}};
}

DoorProcess::DoorProcess(const DoorLaunch& launch)
{
    for (const auto& [name, bytes] : launch.files) std::ofstream(folder_ / name, std::ios::binary) << bytes;
    // Both ask for the door to run as a BBS's own user rather than root.
    bool as_nobody = (launch.files_only_readable || launch.unprivileged) && geteuid() == 0;
    const passwd* nobody = as_nobody ? getpwnam("nobody") : nullptr;
    EXPECT_TRUE(!as_nobody || nobody != nullptr) << "no user nobody to run the door as";
    if (launch.files_only_readable) {
        using std::filesystem::perms;
        std::filesystem::permissions(folder_, perms::owner_all | perms::group_read | perms::group_exec |
                                                  perms::others_read | perms::others_exec);
        perms readable = perms::owner_read | perms::group_read | perms::others_read;
        for (const auto& [name, bytes] : launch.files)
            std::filesystem::permissions(folder_ / name, as_nobody ? readable | perms::owner_write : readable);
    }
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
    if (launch.map_drive_c) environment.push_back("TOLVAR_DRIVE_C=" + folder_.string());
    environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
    if (launch.unprivileged) std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    int to_door[2], from_door[2];
    EXPECT_EQ(pipe(to_door), 0);
    EXPECT_EQ(pipe(from_door), 0);
    pid_ = fork();
    if (pid_ == 0) {
        int log = open((folder_ / "sysop.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int defaults[4] = {to_door[0], from_door[1], log, -1};
        int wired[4];
        for (int n = 0; n < 4; ++n) {
            int chosen = launch.descriptors[n] == kSysopFile ? log : launch.descriptors[n];
            // Above every target, so that no dup2 below overwrites a source.
            wired[n] = fcntl(chosen >= 0 ? chosen : defaults[n], F_DUPFD, 10);
        }
        for (int n = 0; n < 4; ++n) {
            if (wired[n] >= 0) dup2(wired[n], n);
            else close(n);
        }
        for (int fd = 4; fd < 1024; ++fd) close(fd);   // the test's ends stay the test's
        if (launch.controlling_terminal) {
            setsid();
            ioctl(0, TIOCSCTTY, 0);
        }
        if (chdir(folder_.c_str()) != 0) _exit(126);
        if (launch.file_size_limit >= 0) {
            rlimit limit{static_cast<rlim_t>(launch.file_size_limit), static_cast<rlim_t>(launch.file_size_limit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (nobody != nullptr &&
            (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(126);
        std::vector<char*> env;
        for (std::string& entry : environment) env.push_back(entry.data());
        env.push_back(nullptr);
        std::vector<std::string> arguments = launch.arguments;
        std::string program = launch.program;
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execve(program.c_str(), argv.data(), env.data());
        _exit(127);
    }
    close(to_door[0]);
    close(from_door[1]);
    stdin_ = to_door[1];
    stdout_ = from_door[0];
}

DoorProcess::~DoorProcess()
{
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(stdin_);
    close(stdout_);
}

void DoorProcess::close_standard_io()
{
    close(stdin_);
    close(stdout_);
    stdin_ = stdout_ = -1;
}

int DoorProcess::wait_for_exit(std::chrono::seconds limit) { return ::wait_for_exit(pid_, limit); }

std::string DoorProcess::read(const std::string& name) const { return file_bytes(folder_ / name); }

std::map<std::string, uint64_t> DoorProcess::counts(const std::string& file) const
{
    std::map<std::string, uint64_t> figures;
    std::istringstream lines(read(file));
    std::string name;
    uint64_t value;
    while (lines >> name >> value) figures[name] = value;
    return figures;
}

std::string file_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void DoorProcess::signal(int number) const
{
    if (pid_ > 0) kill(pid_, number);
}

bool Caller::wait_for(const std::string& cue, std::chrono::seconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (text_.find(cue, looked_) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= until || !read_some(100)) return false;
    }
    looked_ = text_.find(cue, looked_) + cue.size();
    return true;
}

void Caller::type(const std::string& keys)
{
    EXPECT_EQ(::write(out_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void Caller::read_to_end()
{
    auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until && read_some(100)) {}
}

bool Caller::read_some(int milliseconds)
{
    pollfd ready{in_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return true;
    char buffer[4096];
    ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) take(static_cast<uint8_t>(buffer[i]));
    return true;
}

void Caller::take(uint8_t byte)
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

bool reach_menu(Caller& caller, const std::string& enter)
{
    if (!caller.wait_for(welcome_enter_cue)) return false;
    caller.type(enter);
    return caller.wait_for(menu_cue);
}

bool read_text_and_leave(Caller& caller, const std::string& text)
{
    caller.type("1\r");
    if (!caller.wait_for(text) || !reach_menu(caller)) return false;
    caller.type("E\r");
    return caller.wait_for("Returning to system, Please wait...");
}

int wait_for_exit(pid_t& pid, std::chrono::seconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (pid > 0 && std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

Pty::Pty()
{
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
}

Pty::~Pty()
{
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
}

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

int listen_on_loopback(uint16_t& port)
{
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(server, 1) != 0) {
        close(server);
        return -1;
    }
    socklen_t length = sizeof address;
    getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return server;
}

int accept_within(int server, std::chrono::milliseconds limit)
{
    pollfd ready{server, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return -1;
    return accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
}
