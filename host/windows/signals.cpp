#include "host/signals.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/startup/program_name.h"
#include "host/windows/control_events.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace host {
namespace {

static_assert(pc::dos::ctrl_break_exit_status == ended_by_signal_status, "DOS ends on Ctrl-Break as a signal does");

// What Linux calls the same events, for the messages, which read alike.
constexpr int interrupt_event = 2;   // SIGINT
constexpr int hangup_event = 1;      // SIGHUP

std::atomic<int> first_event{0};
std::atomic<bool> hangup{false};
std::atomic<bool> pc_running{false};
std::atomic<bool> door_opened{false};
std::atomic<bool> hangup_drops_the_caller{false};
std::atomic<bool> break_signalled{false};
std::atomic<bool> program_has_console{false};
HANDLE wake = nullptr;
HANDLE ended = nullptr;

bool is_a_break(int event) { return event != hangup_event || !hangup_drops_the_caller; }

BOOL WINAPI on_control_event(DWORD type)
{
    // Ctrl-C and Ctrl-Break reach every program in the console: while one
    // from the sysop's shell has it, they are that program's keys, not the
    // door's.
    if ((type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) && program_has_console) return TRUE;
    int event = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT ? interrupt_event : hangup_event;
    int none = 0;
    first_event.compare_exchange_strong(none, event);
    if (event == hangup_event) hangup = true;
    else break_signalled = true;
    if (pc_running && is_a_break(event)) pc::post_ctrl_break();
    SetEvent(wake);
    // Windows ends the program once this returns from these: the door
    // closes in order meanwhile, within the time Windows gives.
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(ended, 4500);
    return TRUE;
}

const char* name_of(int event) { return event == hangup_event ? "SIGHUP" : "SIGINT"; }

}  // namespace

HANDLE control_event_wake() { return wake; }

void note_program_ending()
{
    if (ended != nullptr) SetEvent(ended);
}

void report_end_before_door()
{
    int event = first_event;
    if (event == 0 || door_opened) return;
    std::fprintf(stderr, "%s: %s ended the program before the door opened; nothing was written\n", program_name(),
                 name_of(event));
}

void install_signal_handlers()
{
    if (wake == nullptr) wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (ended == nullptr) ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_control_event, TRUE);
    std::atexit(note_program_ending);
}

void signals_reach_the_pc(bool caller_line)
{
    static bool registered = false;
    if (!registered) std::atexit(report_end_before_door);
    registered = true;
    hangup_drops_the_caller = caller_line;
    pc_running = true;
    // What came meanwhile counts as it would now.
    if (break_signalled || (hangup && is_a_break(hangup_event))) pc::post_ctrl_break();
}

void note_door_opened() { door_opened = true; }

void note_program_has_terminal(bool has_it) { program_has_console = has_it; }

int ending_signal() { return first_event; }

bool hangup_signalled() { return hangup; }

// Windows waits on the event instead (control_event_wake).
int signal_wake_descriptor() { return -1; }

void drain_signal_wake() {}

}  // namespace host
