// Which of the Windows program's handles are the sysop's: a caller's line
// may be standard input and output (stdio), never the console. Handles are
// compared by the object they name.
#include "host/sysop/sysop_descriptors.h"

#include <algorithm>
#include <cstdio>
#include <io.h>
#include <windows.h>

#include "host/startup/program_name.h"

namespace host {
namespace {

std::vector<int> noted;

HANDLE handle_of(int descriptor)
{
    if (descriptor == 0 || descriptor == 1 || descriptor == 2)
        return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(descriptor));   // a socket's handle
}

bool is_open(HANDLE handle)
{
    DWORD flags = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetHandleInformation(handle, &flags);
}

}  // namespace

void note_caller_descriptor(int descriptor) { noted.push_back(descriptor); }

const std::vector<int>& caller_descriptors_noted() { return noted; }

bool same_place(int a, int b)
{
    HANDLE first = handle_of(a), second = handle_of(b);
    if (!is_open(first) || !is_open(second)) return false;
    if (first == second) return true;
    // Two consoles' handles are the one console.
    DWORD mode;
    if (GetConsoleMode(first, &mode) && GetConsoleMode(second, &mode)) return true;
    BY_HANDLE_FILE_INFORMATION one{}, other{};
    if (!GetFileInformationByHandle(first, &one) || !GetFileInformationByHandle(second, &other)) return false;
    return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
           one.nFileIndexLow == other.nFileIndexLow;
}

bool reaches_a_caller(int descriptor)
{
    if (!is_open(handle_of(descriptor))) return false;
    return std::any_of(noted.begin(), noted.end(), [descriptor](int caller) { return same_place(descriptor, caller); });
}

bool terminal_in_background(int) { return false; }

bool sysop_may_use(int descriptor) { return is_open(handle_of(descriptor)) && !reaches_a_caller(descriptor); }

void tell_once_on_stderr(bool& told, int lost_on, const std::string& line)
{
    if (told) return;
    told = true;
    if (lost_on == 2 || (lost_on >= 0 && same_place(lost_on, 2)) || reaches_a_caller(2)) return;
    std::fprintf(stderr, "%s: %s\n", program_name(), line.c_str());
}

}  // namespace host

namespace host {

// The sysop's keys come only from a console on standard input: without
// one, a local session (its caller is the sysop at the keyboard) would wait
// for keys that never come.
bool no_sysop_terminal(ScreenSetting)
{
    DWORD mode;
    return !GetConsoleMode(handle_of(0), &mode) || reaches_a_caller(0);
}

}  // namespace host
