#include "pc/dos/files.h"

#include "pc/dos/creation_lock.h"
#include "pc/dos/host_file.h"
#include "pc/dos/paths.h"

namespace pc::dos_files {
namespace {

constexpr uint16_t first_file_handle = 5;
constexpr uint16_t handle_count = 20;

enum Sharing : uint8_t {
    compatibility = 0x00,
    deny_all = 0x10,
    deny_write = 0x20,
    deny_read = 0x30,
    deny_none = 0x40,
};

struct OpenFile {
    intptr_t host_file = -1;
    HostFileId id;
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

// What the host says of these, on every system.
const char no_such_file[] = "No such file or directory";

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

bool conflicts(const HostFileId& id, uint8_t access, uint8_t denied)
{
    for (const OpenFile& file : files) {
        if (file.host_file < 0 || file.id != id) continue;
        if ((file.denied & access) || (denied & file.access)) return true;
    }
    return false;
}

OpenFile* file_of(uint16_t handle)
{
    if (handle < first_file_handle || handle >= handle_count || files[handle].host_file < 0) return nullptr;
    return &files[handle];
}

int free_handle()
{
    for (uint16_t handle = first_file_handle; handle < handle_count; ++handle) {
        if (files[handle].host_file < 0) return handle;
    }
    return -1;
}

struct Request {
    HostOpenRequest host;
    bool truncate = false;
};

Result open_resolved(const dos_paths::Resolved& where, const Request& request, uint8_t sharing)
{
    if (where.resolution == dos_paths::Resolution::no_drive) return refused(path_not_found, "no such drive");
    if (where.resolution == dos_paths::Resolution::folder_missing) return refused(path_not_found, no_such_file);
    if (where.resolution == dos_paths::Resolution::last_missing && !request.host.create) {
        return refused(file_not_found, no_such_file);
    }
    int handle = free_handle();
    if (handle < 0) return refused(too_many_open_files, "Too many open files");

    HostOpen opened = open_host_file(where.host_path, request.host);
    if (opened.file < 0) return refused(opened.error, opened.reason);
    uint8_t access = request.host.access, denied = request.host.denied;
    bool exclusive = sharing == deny_all || denied == (read_access | write_access);
    if (conflicts(opened.id, access, denied) || !lock_host_file(opened.file, exclusive)) {
        close_host_file(opened.file);
        return refused(sharing_violation, "in use by another program");
    }
    // Truncate only once the sharing rules let us have the file.
    if (request.truncate) {
        if (std::string reason = truncate_host_file(opened.file); !reason.empty()) {
            close_host_file(opened.file);
            return refused(access_denied, reason);
        }
    }
    files[handle] = {opened.file, opened.id, access, denied};
    return {true, static_cast<uint32_t>(handle)};
}

Result open_host(const std::string& dos_path, Request request, uint8_t sharing)
{
    failure_path = dos_path;
    request.host.denied = denied_by(sharing, request.host.access);
    dos_paths::Resolved where = dos_paths::resolve(dos_path);
    if (request.host.create && where.resolution == dos_paths::Resolution::last_missing) {
        // Another node may be creating the same name in another case right
        // now: look again while holding the folder, and create under it.
        CreationLock lock(where.host_path);
        return open_resolved(dos_paths::resolve(dos_path), request, sharing);
    }
    return open_resolved(where, request, sharing);
}

}  // namespace

void reset()
{
    failure_reason.clear();
    failed_path.clear();
    for (OpenFile& file : files) {
        if (file.host_file >= 0) close_host_file(file.host_file);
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
        return refused(invalid_access, "Invalid argument");
    }
    static constexpr uint8_t accesses[] = {read_access, write_access, read_access | write_access};
    Request request;
    request.host.access = accesses[access_code];
    return open_host(dos_path, request, sharing);
}

Result create(const std::string& dos_path)
{
    Request request;
    request.host = {read_access | write_access, 0, true, false};
    request.truncate = true;
    return open_host(dos_path, request, compatibility);
}

Result create_new(const std::string& dos_path)
{
    Request request;
    request.host = {read_access | write_access, 0, true, true};
    return open_host(dos_path, request, compatibility);
}

Result close(uint16_t handle)
{
    OpenFile* file = file_of(handle);
    if (file == nullptr) return failure(invalid_handle);
    close_host_file(file->host_file);
    *file = OpenFile{};
    return {true, 0};
}

Result read(uint16_t handle, void* buffer, uint16_t count)
{
    OpenFile* file = file_of(handle);
    if (file == nullptr) return failure(invalid_handle);
    if (!(file->access & read_access)) return failure(access_denied);
    int64_t got = read_host_file(file->host_file, buffer, count);
    if (got < 0) return failure(access_denied);
    return {true, static_cast<uint32_t>(got)};
}

Result write(uint16_t handle, const void* bytes, uint16_t count)
{
    OpenFile* file = file_of(handle);
    if (file == nullptr) return failure(invalid_handle);
    if (!(file->access & write_access)) return failure(access_denied);
    if (count == 0) {
        if (!end_host_file_here(file->host_file)) return failure(access_denied);
        return {true, 0};
    }
    int64_t put = write_host_file(file->host_file, bytes, count);
    if (put < 0) return failure(access_denied);
    return {true, static_cast<uint32_t>(put)};
}

Result seek(uint16_t handle, uint8_t origin, int32_t offset)
{
    OpenFile* file = file_of(handle);
    if (file == nullptr) return failure(invalid_handle);
    if (origin > 2) return failure(invalid_function);
    int64_t position = seek_host_file(file->host_file, origin, offset);
    if (position < 0) return failure(seek_error);
    return {true, static_cast<uint32_t>(position)};
}

bool is_file(uint16_t handle) { return file_of(handle) != nullptr; }

}  // namespace pc::dos_files
