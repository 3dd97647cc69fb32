// Holds a folder while a file is created in it, against every program on
// this kit that creates there too.
//
// Finding out that no entry of the folder matches a name without regard to
// case, and then creating it, are two steps: two nodes that spell the name
// differently could both find it missing and both create it, leaving two
// files where DOS knows one. The lock holds between processes: flock() on
// the folder itself on POSIX, a named mutex for the folder on Windows
// (whose folders cannot be locked); it is given up when the object goes.
#ifndef TOLVARIN_PC_DOS_CREATION_LOCK_H
#define TOLVARIN_PC_DOS_CREATION_LOCK_H

#include <cstdint>
#include <string>

namespace pc::dos_files {

class CreationLock {
public:
    // `file_path`: the host path of the file about to be created. A folder
    // that cannot be opened is not held; creating in it fails anyway.
    explicit CreationLock(const std::string& file_path);
    ~CreationLock();
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;

private:
    intptr_t held_ = -1;   // the folder's descriptor, or the mutex's handle
};

}  // namespace pc::dos_files

#endif
