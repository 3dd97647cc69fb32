// Programs run with the terminal handed over: started from their path as it
// is, watched or waited for, their status returned, and -1 for one that
// cannot start.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/child_program.h"
#include "host/sysop/sysop_descriptors.h"
#include "support/case_name.h"
#include "support/temp_folder.h"

namespace {

class ChildProgram : public ::testing::Test {
protected:
    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755)
    {
        std::filesystem::path path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), mode);
        return path.string();
    }

    TempFolder temp_{"tolvar-child"};
    std::filesystem::path folder_ = temp_.path();
};

// What a case starts: a script of its own, or a path that is no program.
enum class Start { script, missing_file, folder, empty_path };

struct StatusCase {
    const char* name;
    Start start;
    const char* body;   // the script's, when it starts one
    mode_t mode;
    int expected;
};

class ChildProgramStatus : public ChildProgram, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ChildProgramStatus, ReturnsTheStatusOrMinusOneWhenItCannotStart)
{
    const StatusCase& c = GetParam();
    std::string path;
    switch (c.start) {
    case Start::script: path = script(c.name, c.body, c.mode); break;
    case Start::missing_file: path = (folder_ / "missing").string(); break;
    case Start::folder: path = folder_.string(); break;
    case Start::empty_path: path = ""; break;
    }
    EXPECT_EQ(host::ChildProgram(path).wait(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ChildProgramStatus,
    ::testing::Values(StatusCase{"exits_0", Start::script, "exit 0", 0755, 0},
                      StatusCase{"exits_3", Start::script, "exit 3", 0755, 3},
                      StatusCase{"ended_by_a_signal", Start::script, "kill -TERM $$", 0755, 128 + SIGTERM},
                      StatusCase{"missing", Start::missing_file, "", 0, -1},
                      StatusCase{"not_executable", Start::script, "exit 0", 0644, -1},
                      StatusCase{"a_folder", Start::folder, "", 0, -1},
                      StatusCase{"empty_path", Start::empty_path, "", 0, -1}),
    CaseName());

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

// The program takes SIGINT at its default whatever the door does with it,
// while a SIGINT sent to the door as the program runs stays the door's, as
// in every other phase. (Ctrl-C typed at the terminal is the program's
// alone: the sysop-shell test in terminal_session_test.cpp types it.)
TEST_F(ChildProgram, TheProgramTakesSigintAtItsDefaultAndTheDoorKeepsItsOwn)
{
    struct sigaction counting{};
    counting.sa_handler = count_interrupt;
    sigemptyset(&counting.sa_mask);
    sigaction(SIGINT, &counting, nullptr);

    EXPECT_EQ(host::ChildProgram(script("interrupted", "kill -INT $$; exit 7")).wait(), 128 + SIGINT);
    EXPECT_EQ(interrupts, 0);
    EXPECT_EQ(host::ChildProgram(script("interrupts_the_door", "kill -INT $PPID; exit 7")).wait(), 7);
    EXPECT_EQ(interrupts, 1);
    raise(SIGINT);   // and afterwards
    EXPECT_EQ(interrupts, 2);
}

// The sysop's shell on a door whose caller is on standard input (a stdio
// line) or on a handed-over socket: the program gets the sysop's terminal or
// /dev/null in place of the caller's line, and no caller's descriptor stays
// open in it, so the caller never types into the sysop's shell.
struct CallersLineCase {
    const char* name;
    const char* terminal;   // the sysop's, opened for the program; nullptr for none
    const char* standard_input;
};

class ChildProgramCallersLine : public ChildProgram, public ::testing::WithParamInterface<CallersLineCase> {};

TEST_P(ChildProgramCallersLine, NeverGetsACallersLine)
{
    const CallersLineCase& c = GetParam();
    auto link_of = [](const std::string& path) {
        char target[256] = {};
        ssize_t got = readlink(path.c_str(), target, sizeof target - 1);
        return got > 0 ? std::string(target, static_cast<size_t>(got)) : std::string();
    };
    int on_stdin[2], handed_over[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, on_stdin), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, handed_over), 0);
    ASSERT_EQ(dup2(on_stdin[0], 0), 0);
    close(on_stdin[0]);
    host::note_caller_descriptor(0);
    host::note_caller_descriptor(handed_over[0]);
    std::string caller_a = link_of("/proc/self/fd/0");
    std::string caller_b = link_of("/proc/self/fd/" + std::to_string(handed_over[0]));
    ASSERT_NE(caller_a.find("socket:"), std::string::npos);

    std::string seen = (folder_ / "seen").string();
    std::string lister = script("lister", "for f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + seen + "'");
    int terminal = c.terminal != nullptr ? open(c.terminal, O_RDWR) : -1;
    ASSERT_EQ(host::ChildProgram(lister, terminal).wait(), 0);
    std::ifstream listing(seen);
    std::string line, first;
    std::getline(listing, first);
    EXPECT_EQ(first, c.standard_input);   // fd 0 is listed first
    for (listing.seekg(0); std::getline(listing, line);) {
        EXPECT_NE(line, caller_a);
        EXPECT_NE(line, caller_b);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ChildProgramCallersLine,
                         ::testing::Values(CallersLineCase{"no_sysop_terminal", nullptr, "/dev/null"},
                                           CallersLineCase{"the_sysops_terminal", "/dev/zero", "/dev/zero"}),
                         CaseName());

}  // namespace
