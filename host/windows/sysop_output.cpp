// The sysop's bytes on Windows: standard output or error is a console, a
// file or a pipe the BBS reads. A pipe that nobody drains would hold a
// write for good; only what it has room for goes (what the pipe's buffer
// holds is not asked of Windows: a write of a page at most, and the rest
// held as on Linux).
#include "host/sysop/sysop_output.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <io.h>
#include <windows.h>

namespace host {
namespace {

HANDLE handle_of(int descriptor)
{
    return descriptor < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

SysopOutput::SysopOutput(int descriptor) : descriptor_(descriptor), writer_(descriptor)
{
    HANDLE handle = handle_of(descriptor);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) == FILE_TYPE_UNKNOWN)
        descriptor_ = writer_ = -1;
}

SysopOutput::~SysopOutput() { finish(500); }

void SysopOutput::write(std::string_view bytes)
{
    if (writer_ < 0) return;
    size_t room = held_limit - std::min(held_limit, held_.size());
    size_t taken = std::min(room, bytes.size());
    held_.append(bytes.data(), taken);
    dropped_ += bytes.size() - taken;
    send_held();
}

void SysopOutput::send_held()
{
    HANDLE handle = handle_of(writer_);
    size_t done = 0;
    while (writer_ >= 0 && done < held_.size()) {
        DWORD put = 0;
        DWORD size = static_cast<DWORD>(std::min<size_t>(held_.size() - done, 4096));
        if (!WriteFile(handle, held_.data() + done, size, &put, nullptr) || put == 0) {
            failure_ = GetLastError() == ERROR_DISK_FULL ? ENOSPC : EIO;
            dropped_ += held_.size() - done;
            done = held_.size();
            writer_ = -1;
            break;
        }
        done += put;
    }
    held_.erase(0, done);
}

void SysopOutput::finish(int)
{
    send_held();
    dropped_ += held_.size();
    held_.clear();
}

}  // namespace host
