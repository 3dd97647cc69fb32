// The terminal given back on every way out of screen mode: a program that
// takes the screen on a pseudo-terminal and then ends in each of the ways a
// program can end. Afterwards the terminal must have its modes as before and
// be off the alternate screen.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "host/sysop/sysop_screen.h"
#include "support/sanitizer.h"
#include "support/virtual_pc.h"

namespace {

struct WayOut {
    const char* what;
    std::function<void(host::SysopScreen&)> leave;
    int exit_status;   // -1: ended by `signal`
    int signal;
};

// A genuine fault, one the processor raises (and no sanitizer check sees
// coming): a store into a page mapped read-only.
void write_to_read_only_memory()
{
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

bool same_modes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

TEST(TerminalRestore, EveryWayOutGivesTheTerminalBack)
{
    const WayOut ways[] = {
        {"orderly close", [](host::SysopScreen& screen) { screen.close(); std::exit(0); }, 0, 0},
        {"exit without closing", [](host::SysopScreen&) { std::exit(3); }, 3, 0},
        {"abort", [](host::SysopScreen&) { std::abort(); }, -1, SIGABRT},
        {"crash", [](host::SysopScreen&) { raise(SIGSEGV); }, under_address_sanitizer ? 1 : -1, SIGSEGV},
        {"a real fault", [](host::SysopScreen&) { write_to_read_only_memory(); },
         under_address_sanitizer ? 1 : -1, SIGSEGV},
        {"termination", [](host::SysopScreen&) { raise(SIGTERM); }, -1, SIGTERM},
        {"hang-up", [](host::SysopScreen&) { raise(SIGHUP); }, -1, SIGHUP},
        {"an uncaught exception", [](host::SysopScreen&) { std::terminate(); }, -1, SIGABRT},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.what);
        VirtualPc pc;
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        termios before{};
        ASSERT_EQ(tcgetattr(terminal, &before), 0);

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            host::SysopScreen screen;
            if (!screen.open_on(fdopen(terminal, "w"), fdopen(dup(terminal), "r"), "xterm-256color")) _exit(90);
            termios during{};
            tcgetattr(terminal, &during);
            if (same_modes(during, before)) _exit(91);   // screen mode must have changed them
            way.leave(screen);
            _exit(92);
        }

        // Read what the program writes, so it never blocks on a full terminal.
        std::string written;
        int status = 0;
        for (int waited = 0; waited < 500; ++waited) {
            pollfd readable{master, POLLIN, 0};
            if (poll(&readable, 1, 10) > 0) {
                char buffer[4096];
                ssize_t got = read(master, buffer, sizeof buffer);
                if (got > 0) written.append(buffer, static_cast<size_t>(got));
            }
            if (waitpid(child, &status, WNOHANG) == child) break;
            if (waited == 499) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                FAIL() << "the program did not end";
            }
        }
        for (;;) {   // what is still buffered
            pollfd readable{master, POLLIN, 0};
            char buffer[4096];
            ssize_t got;
            if (poll(&readable, 1, 0) <= 0 || (got = read(master, buffer, sizeof buffer)) <= 0) break;
            written.append(buffer, static_cast<size_t>(got));
        }

        if (way.exit_status >= 0) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), way.exit_status);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), way.signal);
        }
        termios after{};
        ASSERT_EQ(tcgetattr(terminal, &after), 0);
        EXPECT_TRUE(same_modes(after, before));
        size_t entered = written.rfind("\x1B[?1049h");
        size_t left = written.rfind("\x1B[?1049l");
        ASSERT_NE(entered, std::string::npos);
        EXPECT_NE(left, std::string::npos);
        EXPECT_GT(left, entered);
        close(terminal);
        close(master);
    }
}

}  // namespace
