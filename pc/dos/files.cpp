#include "pc/dos/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos/creation_lock.h"
#include "pc/dos/paths.h"

namespace pc::dos_files {
namespace {

constexpr uint16_t first_file_handle = 5;
constexpr uint16_t handle_count = 20;

enum Access : uint8_t { read_access = 1, write_access = 2 };

enum Sharing : uint8_t {
    compatibility = 0x00,
    deny_all = 0x10,
    deny_write = 0x20,
    deny_read = 0x30,
    deny_none = 0x40,
};

struct OpenFile {
    int descriptor = -1;
    dev_t device = 0;
    ino_t inode = 0;
    uint8_t access = 0;   // read_access | write_access
    uint8_t denied = 0;   // accesses this open refuses to others
};

OpenFile files[handle_count];
std::string failure_reason;
std::string failure_path;   // of the open being tried
std::string failed_path;    // of the last that failed

Result failure(Error error) { return {false, error}; }

// A failed open or create, with the host's reason for the sysop.
Result refused(Error error, const std::string& reason)
{
    failure_reason = reason;
    failed_path = failure_path;
    return failure(error);
}

Result refused(Error error, int host_errno) { return refused(error, std::strerror(host_errno)); }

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

uint8_t denied_by(uint8_t sharing, uint8_t access)
{
    switch (sharing) {
    case compatibility: return access & write_access ? read_access | write_access : write_access;
    case deny_all: return read_access | write_access;
    case deny_write: return write_access;
    case deny_read: return read_access;
    default: return 0;
    }
}

bool conflicts(const struct stat& info, uint8_t access, uint8_t denied)
{
    for (const OpenFile& file : files) {
        if (file.descriptor < 0 || file.device != info.st_dev || file.inode != info.st_ino) continue;
        if ((file.denied & access) || (denied & file.access)) return true;
    }
    return false;
}

OpenFile* file_of(uint16_t handle)
{
    if (handle < first_file_handle || handle >= handle_count || files[handle].descriptor < 0) return nullptr;
    return &files[handle];
}

int free_handle()
{
    for (uint16_t handle = first_file_handle; handle < handle_count; ++handle) {
        if (files[handle].descriptor < 0) return handle;
    }
    return -1;
}

Result open_resolved(const dos_paths::Resolved& where, int flags, uint8_t access, uint8_t sharing)
{
    if (where.resolution == dos_paths::Resolution::no_drive) return refused(path_not_found, "no such drive");
    if (where.resolution == dos_paths::Resolution::folder_missing) return refused(path_not_found, ENOENT);
    if (where.resolution == dos_paths::Resolution::last_missing && !(flags & O_CREAT)) {
        return refused(file_not_found, ENOENT);
    }
    int handle = free_handle();
    if (handle < 0) return refused(too_many_open_files, EMFILE);

    // Without waiting: a FIFO's open waits for its other end, and a device's
    // may wait for a carrier, with nothing to end the wait.
    int descriptor = ::open(where.host_path.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC | O_NONBLOCK, 0644);
    if (descriptor < 0) return refused(errno == ENXIO ? file_not_found : error_from_errno(errno), errno);
    struct stat info{};
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        return refused(access_denied, EISDIR);
    }
    // Only a regular file is a file to the door: a FIFO or a device could
    // hold a read for good, or never end; they are as good as missing.
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return refused(file_not_found, "not a regular file");
    }
    uint8_t denied = denied_by(sharing, access);
    int lock = sharing == deny_all || denied == (read_access | write_access) ? LOCK_EX : LOCK_SH;
    if (conflicts(info, access, denied) || flock(descriptor, lock | LOCK_NB) != 0) {
        ::close(descriptor);
        return refused(sharing_violation, "in use by another program");
    }
    // Truncate only once the sharing rules let us have the file.
    if ((flags & O_TRUNC) && ftruncate(descriptor, 0) != 0) {
        int reason = errno;
        ::close(descriptor);
        return refused(access_denied, reason);
    }
    files[handle] = {descriptor, info.st_dev, info.st_ino, access, denied};
    return {true, static_cast<uint32_t>(handle)};
}

Result open_host(const std::string& dos_path, int flags, uint8_t access, uint8_t sharing)
{
    failure_path = dos_path;
    dos_paths::Resolved where = dos_paths::resolve(dos_path);
    if ((flags & O_CREAT) && where.resolution == dos_paths::Resolution::last_missing) {
        // Another node may be creating the same name in another case right
        // now: look again while holding the folder, and create under it.
        CreationLock lock(where.host_path);
        return open_resolved(dos_paths::resolve(dos_path), flags, access, sharing);
    }
    return open_resolved(where, flags, access, sharing);
}

}  // namespace

void reset()
{
    failure_reason.clear();
    failed_path.clear();
    for (OpenFile& file : files) {
        if (file.descriptor >= 0) ::close(file.descriptor);
        file = OpenFile{};
    }
}

const std::string& last_failure_reason() { return failure_reason; }
const std::string& last_failure_path() { return failed_path; }

Result open(const std::string& dos_path, uint8_t mode)
{
    uint8_t access_code = mode & 0x07;
    uint8_t sharing = mode & 0x70;
    if (access_code > 2 || sharing > deny_none) {
        failure_path = dos_path;
        return refused(invalid_access, EINVAL);
    }
    static constexpr int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    static constexpr uint8_t accesses[] = {read_access, write_access, read_access | write_access};
    return open_host(dos_path, flags[access_code], accesses[access_code], sharing);
}

Result create(const std::string& dos_path)
{
    return open_host(dos_path, O_RDWR | O_CREAT | O_TRUNC, read_access | write_access, compatibility);
}

Result create_new(const std::string& dos_path)
{
    return open_host(dos_path, O_RDWR | O_CREAT | O_EXCL, read_access | write_access, compatibility);
}

Result close(uint16_t handle)
{
    OpenFile* file = file_of(handle);
    if (file == nullptr) return failure(invalid_handle);
    ::close(file->descriptor);
    *file = OpenFile{};
    return {true, 0};
}

Result read(uint16_t handle, void* buffer, uint16_t count)
{
    OpenFile* file = file_of(handle);
    if (file == nullptr) return failure(invalid_handle);
    if (!(file->access & read_access)) return failure(access_denied);
    ssize_t got = ::read(file->descriptor, buffer, count);
    if (got < 0) return failure(access_denied);
    return {true, static_cast<uint32_t>(got)};
}

Result write(uint16_t handle, const void* bytes, uint16_t count)
{
    OpenFile* file = file_of(handle);
    if (file == nullptr) return failure(invalid_handle);
    if (!(file->access & write_access)) return failure(access_denied);
    if (count == 0) {
        off_t here = lseek(file->descriptor, 0, SEEK_CUR);
        if (here < 0 || ftruncate(file->descriptor, here) != 0) return failure(access_denied);
        return {true, 0};
    }
    ssize_t put = ::write(file->descriptor, bytes, count);
    if (put < 0) return failure(access_denied);
    return {true, static_cast<uint32_t>(put)};
}

Result seek(uint16_t handle, uint8_t origin, int32_t offset)
{
    OpenFile* file = file_of(handle);
    if (file == nullptr) return failure(invalid_handle);
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin > 2) return failure(invalid_function);
    off_t position = lseek(file->descriptor, offset, whence[origin]);
    if (position < 0) return failure(seek_error);
    return {true, static_cast<uint32_t>(position)};
}

bool is_file(uint16_t handle) { return file_of(handle) != nullptr; }

}  // namespace pc::dos_files
