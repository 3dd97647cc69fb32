#include "pc/dos/log_file.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace pc {

int open_session_log(const char* path)
{
    // Append-only access is what makes Windows put each write at the end
    // as a whole; other nodes and the BBS keep the log open alongside.
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        errno = error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ENOENT : EACCES;
        return -1;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_APPEND | _O_BINARY);
    if (descriptor < 0) CloseHandle(file);
    return descriptor;
}

// Windows has no file-size limit of the process's.
bool fits_in_session_log(int, size_t) { return true; }

}  // namespace pc
