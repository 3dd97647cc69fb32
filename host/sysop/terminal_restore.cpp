#include "host/sysop/terminal_restore.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace host {
namespace {

// Plain static storage: the signal handler may read nothing that allocates
// or locks.
constexpr size_t restore_capacity = 256;
volatile sig_atomic_t armed = 0;
int terminal = -1;
termios saved_modes;
bool modes_saved = false;
char restore[restore_capacity];
size_t restore_length = 0;

// Faults and aborts: whoever else handles them (a sanitizer's report) still
// does, after the terminal is back.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
// Signals that end the program when nobody handles them. SIGINT and SIGTERM
// are usually the program host's (a Ctrl-Break for the door, which then
// closes in order); only those still at their default are taken here.
constexpr int ending_signals[] = {SIGHUP, SIGTERM, SIGINT, SIGPIPE, SIGXCPU, SIGXFSZ};

constexpr int highest_signal = 64;
struct sigaction previous_actions[highest_signal + 1];

void give_terminal_back()
{
    if (!armed) return;
    armed = 0;
    size_t done = 0;
    while (done < restore_length) {
        // A stopped terminal must not hold the program's end for good.
        pollfd ready{terminal, POLLOUT, 0};
        if (poll(&ready, 1, 500) <= 0) break;
        ssize_t put = ::write(terminal, restore + done, restore_length - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    if (modes_saved) tcsetattr(terminal, TCSANOW, &saved_modes);
}

void on_ending_signal(int number, siginfo_t* info, void*)
{
    give_terminal_back();
    // The signal goes on as if this handler had never been there: a real
    // fault happens again when the faulting instruction runs again, a sent
    // signal is sent again.
    sigaction(number, &previous_actions[number], nullptr);
    if (info == nullptr || info->si_code <= 0) raise(number);
}

void take(int number)
{
    struct sigaction action{};
    action.sa_sigaction = on_ending_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(number, &action, &previous_actions[number]);
}

}  // namespace

void prepare_terminal_restore()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(give_terminal_back);
    for (int number : crash_signals) take(number);
    for (int number : ending_signals) {
        struct sigaction current{};
        if (sigaction(number, nullptr, &current) != 0) continue;
        bool default_action = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
        if (default_action) take(number);
    }
}

void arm_terminal_restore(int descriptor, const termios& modes, bool have_modes, const std::string& restore_bytes)
{
    prepare_terminal_restore();
    armed = 0;
    terminal = descriptor;
    saved_modes = modes;
    modes_saved = have_modes;
    restore_length = std::min(restore_bytes.size(), restore_capacity);
    std::memcpy(restore, restore_bytes.data(), restore_length);
    armed = 1;
}

void disarm_terminal_restore() { armed = 0; }

}  // namespace host
