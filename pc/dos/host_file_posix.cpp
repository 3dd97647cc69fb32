/*
 * Carries out the host side of DOS file handles with POSIX calls on a plain descriptor.
 * open_host_file() hands out regular files only, and leaves locking to a second call, so that the
 * caller can check its own table in between. The caller owns the descriptor and gives it back
 * through close_host_file().
 */
#include "pc/dos/host_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc::dos_files {
namespace {

Error error_from_errno(int error)
{
    switch (error) {
    case ENOENT: return file_not_found;
    case EEXIST: return file_exists;
    case ENOTDIR: return path_not_found;
    case EMFILE:
    case ENFILE: return too_many_open_files;
    default: return access_denied;
    }
}

HostOpen failed(Error error, const std::string& reason)
{
    HostOpen result;
    result.error = error;
    result.reason = reason;
    return result;
}

}  // namespace

HostOpen open_host_file(const std::string& path, const HostOpenRequest& request)
{
    int flags = request.access == (read_access | write_access) ? O_RDWR
                : request.access == write_access                ? O_WRONLY
                                                                : O_RDONLY;
    if (request.create) flags |= O_CREAT;
    // The system then looks and creates in one step; a file already there gives EEXIST, which
    // becomes file_exists.
    if (request.exclusive) flags |= O_EXCL;
    // Without waiting: a FIFO's open waits for its other end, and a device's
    // may wait for a carrier, with nothing to end the wait.
    int descriptor = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    // ENXIO comes, for one, from opening a FIFO for writing while nobody reads it; it gets the
    // same error as the other special files below.
    if (descriptor < 0) return failed(errno == ENXIO ? file_not_found : error_from_errno(errno), std::strerror(errno));
    struct stat info{};
    // A folder opens for reading without complaint, so it has to be caught here.
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        return failed(access_denied, std::strerror(EISDIR));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return failed(file_not_found, "not a regular file");
    }
    HostOpen result;
    result.file = descriptor;
    // Device and inode name the file whatever path led to it, so two links to one file count as
    // the same.
    result.id = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return result;
}

bool lock_host_file(intptr_t file, bool exclusive)
{
    // A lock held elsewhere fails at once instead of waiting, and open_resolved() reports a
    // sharing violation.
    return flock(static_cast<int>(file), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
}

void close_host_file(intptr_t file) { ::close(static_cast<int>(file)); }

std::string truncate_host_file(intptr_t file)
{
    return ftruncate(static_cast<int>(file), 0) == 0 ? "" : std::strerror(errno);
}

int64_t read_host_file(intptr_t file, void* buffer, uint16_t count)
{
    return ::read(static_cast<int>(file), buffer, count);
}

int64_t write_host_file(intptr_t file, const void* bytes, uint16_t count)
{
    return ::write(static_cast<int>(file), bytes, count);
}

int64_t seek_host_file(intptr_t file, uint8_t origin, int32_t offset)
{
    // Indexed by origin without a check, so callers must keep it to 0, 1 or 2, as seek() in
    // files.cpp does.
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    return lseek(static_cast<int>(file), offset, whence[origin]);
}

bool end_host_file_here(intptr_t file)
{
    // Moving by 0 from the current position only reports where it is.
    off_t here = lseek(static_cast<int>(file), 0, SEEK_CUR);
    return here >= 0 && ftruncate(static_cast<int>(file), here) == 0;
}

}  // namespace pc::dos_files
