/*
 * Locks the folder part of the path with flock(): the constructor opens the folder and waits for
 * the lock, and the destructor closes the descriptor, which ends it.
 */
#include "pc/dos/creation_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pc::dos_files {

CreationLock::CreationLock(const std::string& file_path)
{
    size_t slash = file_path.find_last_of('/');
    // "/bbs/A.TXT" gives "/bbs", "/A.TXT" gives "/", and "A.TXT" gives ".".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file_path.substr(0, slash);
    int folder_descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_descriptor < 0) return;
    held_ = folder_descriptor;
    // Creation is quick: the wait is at most another node's open.
    while (flock(folder_descriptor, LOCK_EX) != 0 && errno == EINTR) {
    }
}

CreationLock::~CreationLock()
{
    if (held_ >= 0) ::close(static_cast<int>(held_));
}

}  // namespace pc::dos_files
