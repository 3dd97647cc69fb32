// Programs run with the terminal handed over: started from their path as it
// is, watched or waited for, their status returned, and -1 for one that
// cannot start.
#include <poll.h>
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
    for (const auto& c : cases) EXPECT_EQ(host::ChildProgram(c.path).wait(), c.expected) << c.what;
}

TEST_F(ChildProgram, ThePathIsNeverReadByAShell)
{
    std::string hacked = (folder_ / "hacked").string();
    const std::string paths[] = {
        (folder_ / "x; touch ").string() + hacked,
        (folder_ / "$(touch ").string() + hacked + ")",
        "touch " + hacked,
    };
    for (const std::string& path : paths) EXPECT_EQ(host::ChildProgram(path).wait(), -1) << path;
    EXPECT_FALSE(std::filesystem::exists(hacked));

    // Nor does it get arguments: "$#" is what the program was given.
    std::string counted = (folder_ / "counted").string();
    EXPECT_EQ(host::ChildProgram(script("count", "echo $# > '" + counted + "'")).wait(), 0);
    std::ifstream result(counted);
    int arguments = -1;
    result >> arguments;
    EXPECT_EQ(arguments, 0);
}

// The door runs on while the program does: it asks, and may sleep until the
// program's end wakes it.
TEST_F(ChildProgram, TellsWhetherItHasEndedWithoutWaiting)
{
    std::string go = (folder_ / "go").string();
    host::ChildProgram child(script("waits", "while [ ! -e '" + go + "' ]; do sleep 0.01; done; exit 5"));
    ASSERT_TRUE(child.running());
    int status = -2;
    EXPECT_FALSE(child.ended(status));
    EXPECT_EQ(status, -2);
    std::ofstream(go).put('x');
    if (child.end_descriptor() >= 0) {
        pollfd end{child.end_descriptor(), POLLIN, 0};
        ASSERT_EQ(poll(&end, 1, 20000), 1);
        EXPECT_TRUE(child.ended(status));
    } else {
        while (!child.ended(status)) usleep(10000);
    }
    EXPECT_EQ(status, 5);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.end_descriptor(), -1);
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
    EXPECT_EQ(host::ChildProgram(script("interrupted", "kill -INT $PPID; kill -INT $$; exit 7")).wait(), 128 + SIGINT);
    EXPECT_EQ(interrupts, 0);
    raise(SIGINT);   // the door's own handling is back afterwards
    EXPECT_EQ(interrupts, 1);
}

}  // namespace
