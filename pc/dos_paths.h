// DOS paths on the host file system.
//
// A path may carry a drive letter ("C:"), use backslashes or slashes and any
// case. Each drive letter stands for a host folder; a path without a drive
// is on the current drive, and a relative path starts at its root (the
// current directory). Every component is matched against the host folder's
// entries without regard to case, an exact match first, because the door
// upper-cases the names a Linux BBS writes in lower case. ".." never climbs
// above the drive's root.
#ifndef TOLVARIN_PC_DOS_PATHS_H
#define TOLVARIN_PC_DOS_PATHS_H

#include <map>
#include <string>

namespace pc::dos_paths {

enum class Resolution { found, last_missing, folder_missing, no_drive };

struct Resolved {
    Resolution resolution;
    std::string host_path;   // set for found and last_missing
};

void configure(const std::map<char, std::string>& drives, char current_drive);
Resolved resolve(const std::string& dos_path);

}  // namespace pc::dos_paths

#endif
