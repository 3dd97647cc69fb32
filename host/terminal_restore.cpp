#include "host/terminal_restore.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// Signals whose default ends the program. SIGINT and SIGTERM are usually the
// program host's (a Ctrl-Break for the door, which then closes in order);
// only those still at their default get this handler.
constexpr int ending_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT,
                                  SIGHUP,  SIGTERM, SIGINT, SIGPIPE, SIGXCPU, SIGXFSZ};

void give_terminal_back()
{
    if (!armed) return;
    armed = 0;
    size_t done = 0;
    while (done < restore_length) {
        ssize_t put = ::write(terminal, restore + done, restore_length - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    if (modes_saved) tcsetattr(terminal, TCSANOW, &saved_modes);
}

void on_ending_signal(int number)
{
    give_terminal_back();
    // SA_RESETHAND put the default back: raise again and end as the signal
    // would have ended the program.
    raise(number);
}

}  // namespace

void prepare_terminal_restore()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(give_terminal_back);
    for (int number : ending_signals) {
        struct sigaction current{};
        if (sigaction(number, nullptr, &current) != 0) continue;
        bool default_action = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
        if (!default_action) continue;
        struct sigaction action{};
        action.sa_handler = on_ending_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(number, &action, nullptr);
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
