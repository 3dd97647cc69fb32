// The real program, started as a BBS would start it, for a caller whose time
// is already used up.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

void write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

TEST(TimeExpiredRun, NoMinutesLeftEndsTheDoorWithinTheNextClockMinute)
{
    const TempFolder temp("tolvar-run");
    const std::filesystem::path& folder = temp.path();
    write(folder / "DORINFO1.DEF",
          "TEST BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n0\r\n");
    write(folder / "TOLVAR.KFG", "TEXT1.TXT\r\nErster Text\r\n");
    write(folder / "TEXT1.TXT", "Hallo.\r\n");

    auto clock_minute = [] {
        return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const auto launch_minute = clock_minute();
    auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("TOLVAR_SCREEN", "none", 1);
        setenv("TOLVAR_DRIVE_C", folder.c_str(), 1);
        FILE* out = freopen((folder / "stdout.txt").c_str(), "w", stdout);
        FILE* in = freopen("/dev/null", "r", stdin);
        if (out == nullptr || in == nullptr) _exit(127);
        execl(TOLVAR_BINARY, TOLVAR_BINARY, "DORINFO1.DEF", "TOLVAR.KFG", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Bounded: a door that never ends must not hang the suite.
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(75))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto end_minute = clock_minute();
    std::string output = read(folder / "stdout.txt");

    ASSERT_NE(done, 0) << "still running after " << seconds << " s; output:\n" << output;
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The caller may stay until the clock minute changes, and no longer: one
    // clock minute at most, and a little for starting up and closing.
    EXPECT_GT(end_minute, launch_minute) << "ended after " << seconds << " s; output:\n" << output;
    EXPECT_LT(seconds, 62.0) << output;
    // Headless, the console's text goes to standard output, the exit line too.
    EXPECT_NE(output.find(" Returning to system, time Expired!"), std::string::npos) << output;
    std::cout << "door ended by itself after " << seconds << " s\n";
}
