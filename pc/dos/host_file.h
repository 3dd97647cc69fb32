// The host's side of a DOS file handle: one open file of the host system's,
// opened for DOS's accesses, with the accesses it denies to other programs
// held against them by the system itself.
//
//   POSIX    open() and flock(): deny all takes an exclusive lock, everything
//            else a shared one, taken after files.cpp has held the open
//            against this program's own (lock_host_file)
//   Windows  CreateFile() with the denied accesses left out of its sharing
//            mode: Windows checks both directions, the new open's access
//            against earlier sharing modes and its sharing mode against
//            earlier accesses, exactly as DOS's sharing rules do, between
//            processes and within one
//
// Only a regular file opens: a FIFO, a device or a folder could hold a
// read for good, or never end.
#ifndef TOLVARIN_PC_DOS_HOST_FILE_H
#define TOLVARIN_PC_DOS_HOST_FILE_H

#include <cstdint>
#include <string>

#include "pc/dos/files.h"

namespace pc::dos_files {

enum Access : uint8_t { read_access = 1, write_access = 2 };

// Which file an open reached, to hold two opens of this program apart.
struct HostFileId {
    uint64_t volume = 0;
    uint64_t file = 0;
    bool operator==(const HostFileId&) const = default;
};

struct HostOpenRequest {
    uint8_t access = 0;   // read_access | write_access
    uint8_t denied = 0;   // accesses refused to others
    bool create = false;
    bool exclusive = false;   // with create: only when there is no such file
};

struct HostOpen {
    intptr_t file = -1;   // the system's descriptor or handle
    HostFileId id;
    Error error = access_denied;   // when file is -1
    std::string reason;            // the host's words for it
};

HostOpen open_host_file(const std::string& path, const HostOpenRequest& request);
// POSIX's lock between processes; on Windows the open holds it already.
bool lock_host_file(intptr_t file, bool exclusive);
void close_host_file(intptr_t file);
// The host's reason, or "" when it worked.
std::string truncate_host_file(intptr_t file);
// -1 on failure.
int64_t read_host_file(intptr_t file, void* buffer, uint16_t count);
int64_t write_host_file(intptr_t file, const void* bytes, uint16_t count);
// origin: 0 start, 1 current position, 2 end; -1 on failure.
int64_t seek_host_file(intptr_t file, uint8_t origin, int32_t offset);
// Cuts the file at its current position.
bool end_host_file_here(intptr_t file);

}  // namespace pc::dos_files

#endif
