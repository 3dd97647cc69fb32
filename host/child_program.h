// Running another program with the terminal handed over, as DOS runs a
// program from the sysop shell: started directly from its path, with no
// arguments and nothing a shell would interpret. The door does not block
// while it runs: it asks whether it has ended and may sleep on a descriptor
// that wakes it when it does.
#ifndef TOLVARIN_HOST_CHILD_PROGRAM_H
#define TOLVARIN_HOST_CHILD_PROGRAM_H

#include <csignal>
#include <string>
#include <sys/types.h>

namespace host {

class ChildProgram {
public:
    // Starts the program; while it runs, the terminal's interrupt and quit
    // keys are its own, not a Ctrl-Break for the door (a signal sent to the
    // door stays the door's). `terminal` is the sysop's terminal (-1: none),
    // given to the program in place of any standard descriptor that reaches
    // a caller.
    explicit ChildProgram(const std::string& path, int terminal = -1);
    // The program on a terminal of its own, `terminal_path` (a pty's slave):
    // a session of its own with that terminal as its controlling terminal
    // and its standard descriptors, so that its interrupt key is its own and
    // the terminal's hang-up ends it.
    struct OwnTerminal {
        std::string path;
    };
    ChildProgram(const std::string& path, const OwnTerminal& terminal);
    // A program still running is waited for: the door never leaves one behind.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool running() const { return pid_ > 0; }
    // True once the program has ended (or never started), with its exit
    // status in `status`: 128 + the signal's number when a signal ended it,
    // -1 when it could not be started.
    bool ended(int& status);
    // Blocks until the program has ended; its status as ended() gives it.
    int wait();
    // Readable once the program has ended; -1 when the system offers none
    // (then ended() must be asked now and then).
    int end_descriptor() const { return end_descriptor_; }

private:
    void reaped(int wait_status);

    pid_t pid_ = -1;
    int status_ = -1;
    int end_descriptor_ = -1;
    struct sigaction quit_{};
};

}  // namespace host

#endif
