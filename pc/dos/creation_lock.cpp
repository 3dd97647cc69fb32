#include "pc/dos/creation_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pc::dos_files {

CreationLock::CreationLock(const std::string& file_path)
{
    size_t slash = file_path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file_path.substr(0, slash);
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) return;
    // Creation is quick: the wait is at most another node's open.
    while (flock(folder_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

CreationLock::~CreationLock()
{
    if (folder_ >= 0) ::close(folder_);
}

}  // namespace pc::dos_files
