// The DOS file calls of the kit and the reading room (drop files and their
// write-back, file display, start-up), each one INT 21h function with its
// carry flag turned into a yes or no.
#ifndef TOLVARIN_DOOR_COMMON_DOS_FILE_H
#define TOLVARIN_DOOR_COMMON_DOS_FILE_H

#include <stdint.h>

// Access in the low bits, sharing mode in bits 4-6 of AL for function 3Dh.
enum : uint8_t {
    OPEN_READ_ONLY = 0x00,   // compatibility mode, as a C run-time opens for reading
    OPEN_READ_ONLY_DENY_NONE = 0x40,
    OPEN_READ_WRITE_DENY_ALL = 0x12,
};

// DOS error codes a caller may want to tell apart.
enum : uint16_t { DOS_FILE_NOT_FOUND = 2, DOS_SHARING_VIOLATION = 32, DOS_FILE_EXISTS = 80 };

// On failure `handle` holds the DOS error code instead.
bool dos_open(const char* path, uint8_t mode, uint16_t& handle);
// Function 5Bh: a new file, opened read-write; fails with DOS_FILE_EXISTS
// when there is one already, in any case of its name, which a file created
// at once from two nodes needs (function 3Ch would empty what the other one
// just wrote).
bool dos_create_new(const char* path, uint16_t& handle);
// The file's length; the position is back at the start afterwards.
bool dos_file_length(uint16_t handle, uint32_t& length);
bool dos_seek_start(uint16_t handle);
bool dos_seek_end(uint16_t handle);
// `done` is the number of bytes moved (0 on failure).
bool dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);
bool dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);
void dos_close(uint16_t handle);

#endif
