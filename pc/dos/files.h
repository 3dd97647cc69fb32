// DOS file handles over host files, with DOS sharing rules.
//
// Open mode (AL of 3Dh): bits 0-2 access (0 read, 1 write, 2 read-write),
// bits 4-6 sharing (00h compatibility, 10h deny all, 20h deny write, 30h
// deny read, 40h deny none). An open is refused with a sharing violation
// when an earlier open denies the access it asks for, or when it denies an
// access an earlier open holds; compatibility mode counts as deny write for
// readers and deny all for writers. The same rules hold against other
// processes through the host system (host_file.h: flock() on POSIX, the
// sharing modes on Windows). Because each open has its own host file, two
// opens within this program also meet that lock, as two DOS programs would.
//
// Handles 0-4 are DOS's own devices; files get 5 up to 19. Results follow
// DOS: a handle, a count or a position, or an error code.
#ifndef TOLVARIN_PC_DOS_FILES_H
#define TOLVARIN_PC_DOS_FILES_H

#include <cstdint>
#include <string>

namespace pc::dos_files {

enum Error : uint16_t {
    invalid_function = 1,
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,
    invalid_handle = 6,
    invalid_format = 11,
    invalid_access = 12,
    seek_error = 25,
    sharing_violation = 32,
    file_exists = 80,
};

struct Result {
    bool ok;
    uint32_t value;   // handle, byte count or position when ok, else the error
};

void reset();
Result open(const std::string& dos_path, uint8_t mode);
Result create(const std::string& dos_path);
// Function 5Bh: creates the file only when there is none, in one step, so
// that of two programs creating it at once one gets file_exists and opens
// what the other made instead of cutting it. That holds whatever case each
// spells the name in: the look for a matching entry and the creation happen
// under one lock on the folder (creation_lock.h), shared with function 3Ch.
Result create_new(const std::string& dos_path);
Result close(uint16_t handle);
Result read(uint16_t handle, void* buffer, uint16_t count);
// A count of 0 cuts the file at the current position, as DOS does.
Result write(uint16_t handle, const void* bytes, uint16_t count);
Result seek(uint16_t handle, uint8_t origin, int32_t offset);
bool is_file(uint16_t handle);
// Why the last open or create that failed did so: the host's reason, which
// the DOS error code only sums up (a folder and a file the user may not
// write are both access denied).
const std::string& last_failure_reason();
// The DOS path of that open or create, as the program named it.
const std::string& last_failure_path();

}  // namespace pc::dos_files

#endif
