#include "pc/dos/creation_lock.h"

#include <cctype>
#include <cstdio>
#include <windows.h>

namespace pc::dos_files {
namespace {

// One name for the folder however a node spells it: the full path, lower
// case, with one kind of slash, hashed (a mutex's name may hold no
// backslash and only so many characters).
std::string mutex_name(const std::string& file_path)
{
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(file_path.c_str(), sizeof full, full, nullptr);
    std::string folder = length > 0 && length < sizeof full ? std::string(full, length) : file_path;
    size_t slash = folder.find_last_of("/\\");
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    uint64_t hash = 14695981039346656037ull;   // FNV-1a
    for (char c : folder) {
        unsigned char byte = c == '\\' ? '/' : static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        hash = (hash ^ byte) * 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "Local\\tolvar-create-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

}  // namespace

CreationLock::CreationLock(const std::string& file_path)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, mutex_name(file_path).c_str());
    if (mutex == nullptr) return;
    // Creation is quick: the wait is at most another node's open. A node
    // that died holding it leaves it abandoned, which is ours then.
    DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return;
    }
    held_ = reinterpret_cast<intptr_t>(mutex);
}

CreationLock::~CreationLock()
{
    if (held_ == -1) return;
    HANDLE mutex = reinterpret_cast<HANDLE>(held_);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

}  // namespace pc::dos_files
