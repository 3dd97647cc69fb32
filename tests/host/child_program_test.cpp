// Programs run with the terminal handed over: started from their path as it
// is, waited for, their status returned, and -1 for one that cannot start.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/child_program.h"

namespace {

class ChildProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvar-child-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755)
    {
        std::filesystem::path path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), mode);
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(ChildProgram, ReturnsTheStatusOrMinusOneWhenItCannotStart)
{
    struct {
        const char* what;
        std::string path;
        int expected;
    } cases[] = {
        {"exits 0", script("zero", "exit 0"), 0},
        {"exits 3", script("three", "exit 3"), 3},
        {"ended by a signal", script("killed", "kill -TERM $$"), 128 + SIGTERM},
        {"missing", (folder_ / "missing").string(), -1},
        {"not executable", script("plain", "exit 0", 0644), -1},
        {"a folder", folder_.string(), -1},
        {"empty path", "", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(host::run_program_and_wait(c.path), c.expected) << c.what;
}

TEST_F(ChildProgram, ThePathIsNeverReadByAShell)
{
    std::string hacked = (folder_ / "hacked").string();
    const std::string paths[] = {
        (folder_ / "x; touch ").string() + hacked,
        (folder_ / "$(touch ").string() + hacked + ")",
        "touch " + hacked,
    };
    for (const std::string& path : paths) EXPECT_EQ(host::run_program_and_wait(path), -1) << path;
    EXPECT_FALSE(std::filesystem::exists(hacked));

    // Nor does it get arguments: "$#" is what the program was given.
    std::string counted = (folder_ / "counted").string();
    EXPECT_EQ(host::run_program_and_wait(script("count", "echo $# > '" + counted + "'")), 0);
    std::ifstream result(counted);
    int arguments = -1;
    result >> arguments;
    EXPECT_EQ(arguments, 0);
}

int interrupts = 0;
void count_interrupt(int) { ++interrupts; }

TEST_F(ChildProgram, TheTerminalsInterruptKeyBelongsToTheProgramWhileItRuns)
{
    struct sigaction counting{};
    counting.sa_handler = count_interrupt;
    sigemptyset(&counting.sa_mask);
    sigaction(SIGINT, &counting, nullptr);

    // What Ctrl-C at the terminal does: SIGINT to the door and the program.
    EXPECT_EQ(host::run_program_and_wait(script("interrupted", "kill -INT $PPID; kill -INT $$; exit 7")), 128 + SIGINT);
    EXPECT_EQ(interrupts, 0);
    raise(SIGINT);   // the door's own handling is back afterwards
    EXPECT_EQ(interrupts, 1);
}

}  // namespace
