#include "host/child_program.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/signals.h"
#include "host/sysop/sysop_descriptors.h"

extern char** environ;

namespace host {
namespace {

// The program is the sysop's: a standard descriptor that reaches a caller
// (a stdio line, a caller's terminal handed over as fd 0) becomes the
// sysop's terminal, or /dev/null without one, and no caller's line stays
// open in it. Otherwise the caller would type into the sysop's shell.
void hand_over_only_the_sysops(posix_spawn_file_actions_t& descriptors, int terminal)
{
    for (int standard = 0; standard <= 2; ++standard) {
        if (!reaches_a_caller(standard)) continue;
        if (terminal >= 0) posix_spawn_file_actions_adddup2(&descriptors, terminal, standard);
        else posix_spawn_file_actions_addopen(&descriptors, standard, "/dev/null", O_RDWR, 0);
    }
    for (int caller : caller_descriptors_noted()) {
        if (caller > 2 && caller != terminal) posix_spawn_file_actions_addclose(&descriptors, caller);
    }
}

// The child starts with every signal at its default and none blocked,
// whatever the door ignores or handles for itself.
pid_t spawn(const std::string& path, int terminal, const std::string& own_terminal = "")
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH}) {
        sigaddset(&defaults, number);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (!own_terminal.empty()) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);

    posix_spawn_file_actions_t descriptors;
    posix_spawn_file_actions_init(&descriptors);
    hand_over_only_the_sysops(descriptors, terminal);
    if (!own_terminal.empty()) {
        // Opened after setsid, the terminal becomes the new session's own.
        posix_spawn_file_actions_addopen(&descriptors, 0, own_terminal.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&descriptors, 0, 1);
        posix_spawn_file_actions_adddup2(&descriptors, 0, 2);
    }

    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    int started = posix_spawn(&child, path.c_str(), &descriptors, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&descriptors);
    posix_spawnattr_destroy(&attributes);
    return started == 0 ? child : -1;
}

// A descriptor that polls readable when the process ends (Linux 5.3 on).
int end_descriptor_of(pid_t child)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
    (void)child;
    return -1;
#endif
}

}  // namespace

ChildProgram::ChildProgram(const std::string& path, int terminal)
{
    if (path.empty()) return;
    // The terminal's Ctrl-C and Ctrl-\ are the child's while it has the
    // terminal, as a command interpreter leaves them to the programs it runs:
    // the door's SIGINT handling passes the interrupt key by (signals.h),
    // and SIGQUIT, which the door does not answer, is ignored meanwhile.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGQUIT, &ignore, &quit_);
    note_program_has_terminal(terminal >= 0);
    pid_ = spawn(path, terminal);
    if (pid_ > 0) end_descriptor_ = end_descriptor_of(pid_);
    else reaped(-1);
}

ChildProgram::ChildProgram(const std::string& path, const OwnTerminal& terminal)
{
    if (path.empty() || terminal.path.empty()) return;
    sigaction(SIGQUIT, nullptr, &quit_);   // kept as it is; reaped() puts it back
    pid_ = spawn(path, -1, terminal.path);
    if (pid_ > 0) end_descriptor_ = end_descriptor_of(pid_);
    else reaped(-1);
}

ChildProgram::~ChildProgram()
{
    if (pid_ > 0) wait();
}

void ChildProgram::reaped(int wait_status)
{
    if (wait_status < 0) status_ = -1;
    else if (WIFSIGNALED(wait_status)) status_ = 128 + WTERMSIG(wait_status);
    else status_ = WEXITSTATUS(wait_status);
    pid_ = -1;
    if (end_descriptor_ >= 0) close(end_descriptor_);
    end_descriptor_ = -1;
    note_program_has_terminal(false);
    sigaction(SIGQUIT, &quit_, nullptr);
}

bool ChildProgram::ended(int& status)
{
    if (pid_ > 0) {
        int wait_status = 0;
        pid_t got = waitpid(pid_, &wait_status, WNOHANG);
        if (got == 0 || (got < 0 && errno == EINTR)) return false;
        reaped(got == pid_ ? wait_status : -1);
    }
    status = status_;
    return true;
}

int ChildProgram::wait()
{
    int wait_status = 0;
    pid_t got = -1;
    while (pid_ > 0 && (got = waitpid(pid_, &wait_status, 0)) < 0 && errno == EINTR) {}
    if (pid_ > 0) reaped(got == pid_ ? wait_status : -1);
    return status_;
}

}  // namespace host
