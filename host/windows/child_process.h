// Another program run from the door on Windows, as DOS runs one from the
// sysop shell (F5's command interpreter, COMSPEC): started from its path
// with no arguments, in the door's console, inheriting none of the door's
// handles (the caller's socket stays the door's alone). The door does not
// block while it runs: it asks whether it has ended and may wait on a
// handle that is signalled when it does.
#ifndef TOLVARIN_HOST_WINDOWS_CHILD_PROCESS_H
#define TOLVARIN_HOST_WINDOWS_CHILD_PROCESS_H

#include <string>
#include <windows.h>

namespace host {

class ChildProcess {
public:
    explicit ChildProcess(const std::string& given_path);
    // A program still running is waited for: the door never leaves one behind.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return process_ != nullptr; }
    // True once the program has ended, with its exit status in `status`.
    bool ended(int& status);
    // Signalled once the program has ended.
    HANDLE end_handle() const { return process_; }

private:
    HANDLE process_ = nullptr;
};

}  // namespace host

#endif
