#include "pc/dos/log_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace pc {

int open_session_log(const char* path)
{
    return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
}

bool fits_in_session_log(int descriptor, size_t length)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    struct stat info{};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return true;
    return static_cast<rlim_t>(info.st_size) + length <= limit.rlim_cur;
}

}  // namespace pc
