#include "host/signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "host/startup/program_name.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace host {
namespace {

static_assert(pc::dos::ctrl_break_exit_status == ended_by_signal_status, "DOS ends on Ctrl-Break as a signal does");

int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t first_signal = 0;
volatile sig_atomic_t hangup = 0;
volatile sig_atomic_t pc_running = 0;
volatile sig_atomic_t door_opened = 0;
volatile sig_atomic_t hangup_drops_the_caller = 0;
volatile sig_atomic_t break_signalled = 0;
volatile sig_atomic_t program_has_terminal = 0;

// SIGHUP on a caller's line is that caller hanging up: their connection is
// gone and the carrier watch ends the session for it, as for any lost
// carrier. Everything else (and SIGHUP in a session without a caller's
// line) is the sysop or the system wanting the program ended.
bool is_a_break(int number) { return number != SIGHUP || !hangup_drops_the_caller; }

// A SIGINT from the terminal's own interrupt key (the kernel sends it to the
// terminal's foreground group, SI_KERNEL) while a program from the sysop's
// shell has the terminal is that program's Ctrl-C, not one for the door. A
// SIGINT sent to the door (kill, SI_USER) is the door's in every phase.
bool the_programs_interrupt_key(int number, const siginfo_t* info)
{
    return number == SIGINT && program_has_terminal && info != nullptr && info->si_code == SI_KERNEL;
}

void on_signal(int number, siginfo_t* info, void*)
{
    if (the_programs_interrupt_key(number, info)) return;
    int saved = errno;
    if (first_signal == 0) first_signal = number;
    if (number == SIGHUP) hangup = 1;
    else break_signalled = 1;
    if (pc_running && is_a_break(number)) pc::post_ctrl_break();
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

const char* name_of(int number)
{
    switch (number) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "SIGTERM";
    }
}

}  // namespace

void report_end_before_door()
{
    if (first_signal == 0 || door_opened) return;
    std::string line = std::string(program_name()) + ": " + name_of(first_signal) +
                       " ended the program before the door opened; nothing was written\n";
    ssize_t ignored = ::write(2, line.data(), line.size());
    (void)ignored;
}

void install_signal_handlers()
{
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action{};
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    // A door in the background of its terminal never reads it or sets its
    // modes, but its messages on standard error ("waiting for a caller")
    // may land there: with tostop set such a write would stop it for as
    // long as nobody brings it to the foreground, its caller waiting.
    // Ignored, the write simply goes out. A program the sysop's shell
    // starts gets the default back.
    signal(SIGTTOU, SIG_IGN);
}

void signals_reach_the_pc(bool caller_line)
{
    static bool registered = false;
    if (!registered) std::atexit(report_end_before_door);
    registered = true;
    hangup_drops_the_caller = caller_line;
    pc_running = 1;
    // What came meanwhile counts as it would now.
    if (break_signalled || (hangup && is_a_break(SIGHUP))) pc::post_ctrl_break();
}

void note_door_opened() { door_opened = 1; }

void note_program_has_terminal(bool has_it) { program_has_terminal = has_it ? 1 : 0; }

int ending_signal() { return first_signal; }

bool hangup_signalled() { return hangup != 0; }

int signal_wake_descriptor() { return wake_pipe[0]; }

void drain_signal_wake()
{
    char buffer[64];
    while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], buffer, sizeof buffer) > 0) {}
}

}  // namespace host
