#include "host/windows/child_process.h"

namespace host {

ChildProcess::ChildProcess(const std::string& given_path)
{
    // The PC names host paths with forward slashes. Windows' own separators
    // are the safe ones: cmd.exe takes a slash in its own name for one of
    // its switches ("C:/windows/system32/cmd.exe" holds "/c") and ends at once.
    std::string path = given_path;
    for (char& c : path) c = c == '/' ? '\\' : c;
    std::string command = "\"" + path + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return;
    CloseHandle(process.hThread);
    process_ = process.hProcess;
}

ChildProcess::~ChildProcess()
{
    if (process_ == nullptr) return;
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
}

bool ChildProcess::ended(int& status)
{
    if (process_ == nullptr) {
        status = -1;
        return true;
    }
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    status = static_cast<int>(code);
    CloseHandle(process_);
    process_ = nullptr;
    return true;
}

}  // namespace host
