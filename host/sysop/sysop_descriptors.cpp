/*
 * Decides which descriptors the sysop's side may use. Lines are noted in one list shared by the
 * whole program, and each check compares a descriptor's fstat record with those of the list, so a
 * line has to be noted before the checks can know of it. sysop_places gathers what the checks
 * allow, and choose_sysop_side turns that and the screen setting into a plan without touching a
 * descriptor itself. Two more functions stand beside this path: one reports lost output, the other
 * tells whether a sysop could be there at all.
 */
#include "host/sysop/sysop_descriptors.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/startup/program_name.h"

namespace host {
namespace {

std::vector<int>& caller_descriptors()
{
    static std::vector<int> descriptors;
    return descriptors;
}

// Two different terminals can lie on one file system, and one terminal can have several device
// nodes, so character devices are compared by the device they stand for and everything else by
// file system and inode.
bool same_file(const struct stat& a, const struct stat& b)
{
    // A terminal opened twice is two open files but one device.
    if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The controlling terminal's device number, from the kernel's record of the
// process (0: none).
dev_t controlling_terminal_device()
{
    FILE* stat = std::fopen("/proc/self/stat", "r");
    if (stat == nullptr) return 0;
    char text[1024];
    size_t got = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[got] = '\0';
    // pid (comm) state ppid pgrp session tty_nr ...; comm may hold anything but ')'.
    const char* after_name = nullptr;
    // The search runs on to the last ')', so a program name that holds one itself does not shift
    // the fields: after "12 (a) b) S 1" reading starts at the S.
    for (const char* p = text; *p; ++p) {
        if (*p == ')') after_name = p + 1;
    }
    char state = 0;
    int ppid = 0, group = 0, session = 0, terminal = 0;
    // All five fields must be read, or the terminal's number would be a leftover 0 or belong to
    // another field.
    if (after_name == nullptr ||
        std::sscanf(after_name, " %c %d %d %d %d", &state, &ppid, &group, &session, &terminal) != 5) {
        return 0;
    }
    return static_cast<dev_t>(terminal);
}

bool on_null_device_or_closed(int descriptor)
{
    struct stat info{}, null_device{};
    // A descriptor that fstat refuses counts as closed.
    if (fstat(descriptor, &info) != 0) return true;
    return stat("/dev/null", &null_device) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == null_device.st_rdev;
}

}  // namespace

void note_caller_descriptor(int descriptor) { caller_descriptors().push_back(descriptor); }

const std::vector<int>& caller_descriptors_noted() { return caller_descriptors(); }

bool reaches_a_caller(int descriptor)
{
    struct stat info{};
    // False for a closed descriptor too, so this answer alone does not mean that the descriptor
    // can be used.
    if (fstat(descriptor, &info) != 0) return false;
    for (int caller : caller_descriptors()) {
        struct stat line{};
        // A noted descriptor that has been closed since fails fstat and is passed over.
        if (fstat(caller, &line) == 0 && same_file(info, line)) return true;
    }
    return false;
}

bool same_place(int a, int b)
{
    struct stat first{}, second{};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && same_file(first, second);
}

bool controlling_terminal_is_a_callers()
{
    dev_t terminal = controlling_terminal_device();
    if (terminal == 0) return false;
    for (int caller : caller_descriptors()) {
        struct stat line{};
        if (fstat(caller, &line) == 0 && S_ISCHR(line.st_mode) && line.st_rdev == terminal) return true;
    }
    return false;
}

bool terminal_in_background(int descriptor)
{
    // Only the controlling terminal has a say over the program: on any other
    // terminal tcgetpgrp fails, and nothing there can stop it.
    if (isatty(descriptor) != 1) return false;
    pid_t foreground = tcgetpgrp(descriptor);
    // tcgetpgrp gives -1 when it fails, which must not pass for another process group.
    return foreground > 0 && foreground != getpgrp();
}

bool sysop_may_use(int descriptor)
{
    struct stat info{};
    // The fstat comes first because the other two checks answer false for a closed descriptor,
    // which would read here as permission.
    return fstat(descriptor, &info) == 0 && !reaches_a_caller(descriptor) && !terminal_in_background(descriptor);
}

SysopPlaces sysop_places()
{
    SysopPlaces places;
    // Standard error is tried only when standard output is refused.
    if (sysop_may_use(1)) places.console = 1;
    else if (sysop_may_use(2)) places.console = 2;
    places.keys_on_stdin = isatty(0) == 1 && sysop_may_use(0);
    // The screen needs its keys as well, so screen_on_stdio is never true without keys_on_stdin.
    places.screen_on_stdio = places.keys_on_stdin && isatty(1) == 1 && sysop_may_use(1);
    if (!controlling_terminal_is_a_callers()) {
        // Opened only to learn whether it can be had, and closed again below; the open fails when
        // the program has no controlling terminal.
        int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        places.controlling_terminal = terminal >= 0 && !terminal_in_background(terminal);
        if (terminal >= 0) ::close(terminal);
    }
    return places;
}

SysopSide choose_sysop_side(ScreenSetting setting, const SysopPlaces& places)
{
    SysopSide side;
    switch (setting) {
    case ScreenSetting::none:
        // The untouched defaults say no console, no keys and no screen.
        return side;
    case ScreenSetting::line:
        side.console = places.console;
        // Set even when no console was found; the console of -1 then says that the transcript has
        // nowhere to go.
        side.transcript = true;
        side.keys_on_stdin = places.keys_on_stdin;
        return side;
    case ScreenSetting::automatic:
        // A BBS that starts the door without a terminal (a daemon, a
        // service) gets nothing of the session on its standard output.
        if (!places.screen_on_stdio) return side;
        // Only standard input and output count here; the controlling terminal is offered for the
        // setting tty alone.
        side.screen_on_stdio = true;
        break;
    case ScreenSetting::tty:
        side.screen_on_stdio = places.screen_on_stdio;
        side.screen_on_controlling_terminal = places.controlling_terminal;
        break;
    }
    // Reached by automatic with a screen and by tty with or without one; transcript stays false
    // for both.
    side.console = places.console;
    side.keys_on_stdin = places.keys_on_stdin;
    return side;
}

SysopSide sysop_side(ScreenSetting setting) { return choose_sysop_side(setting, sysop_places()); }

void tell_once_on_stderr(bool& told, int lost_on, const std::string& line)
{
    if (told) return;
    // Set before the checks below, so a line held back because of where standard error leads uses
    // up its one chance too.
    told = true;
    if (lost_on == 2 || (lost_on >= 0 && same_place(lost_on, 2)) || reaches_a_caller(2)) return;
    std::string text = std::string(program_name()) + ": " + line + "\n";
    // The result is dropped, since there is nowhere left to report a failure of standard error
    // itself.
    ssize_t ignored = ::write(2, text.data(), text.size());
    (void)ignored;
}

bool no_sysop_terminal(ScreenSetting setting)
{
    if (!on_null_device_or_closed(0)) return false;
    if (isatty(1) == 1 && !reaches_a_caller(1)) return false;
    // With tty, a controlling terminal that is no caller's is enough for a sysop, even with
    // standard input on the null device.
    return !(setting == ScreenSetting::tty && controlling_terminal_device() != 0 && !controlling_terminal_is_a_callers());
}

}  // namespace host
