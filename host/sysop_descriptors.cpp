#include "host/sysop_descriptors.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {
namespace {

std::vector<int>& caller_descriptors()
{
    static std::vector<int> descriptors;
    return descriptors;
}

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
    for (const char* p = text; *p; ++p) {
        if (*p == ')') after_name = p + 1;
    }
    char state = 0;
    int ppid = 0, group = 0, session = 0, terminal = 0;
    if (after_name == nullptr ||
        std::sscanf(after_name, " %c %d %d %d %d", &state, &ppid, &group, &session, &terminal) != 5) {
        return 0;
    }
    return static_cast<dev_t>(terminal);
}

}  // namespace

void note_caller_descriptor(int descriptor) { caller_descriptors().push_back(descriptor); }

const std::vector<int>& caller_descriptors_noted() { return caller_descriptors(); }

bool reaches_a_caller(int descriptor)
{
    struct stat info{};
    if (fstat(descriptor, &info) != 0) return false;
    for (int caller : caller_descriptors()) {
        struct stat line{};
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

SysopSide sysop_side()
{
    auto usable = [](int descriptor) {
        struct stat info{};
        return fstat(descriptor, &info) == 0 && !reaches_a_caller(descriptor);
    };
    SysopSide side;
    if (usable(1)) side.transcript = 1;
    else if (usable(2)) side.transcript = 2;
    side.keys_on_stdin = isatty(0) == 1 && usable(0);
    side.screen_on_stdio = side.keys_on_stdin && isatty(1) == 1 && usable(1);
    side.screen_on_controlling_terminal = !controlling_terminal_is_a_callers();
    return side;
}

}  // namespace host
