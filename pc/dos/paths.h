// DOS paths on the host file system.
//
// A path may carry a drive letter ("C:"), use backslashes or slashes and any
// case. Each drive letter stands for a host folder and has a current
// directory inside it. A path that starts with a (back)slash starts at the
// drive's root, any other path at its current directory, so with C: as the
// host's root and the host's current directory as C:'s, the paths a Linux
// BBS passes (absolute, relative, with "..") name what they name on the
// host. Every component is matched against the host folder's entries
// without regard to case, an exact match first, because the door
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

// `drives`: letter to host folder. `current_directories`: letter to the host
// folder that is the drive's current directory; a drive without one, or
// with one outside its folder, starts at its root.
void configure(const std::map<char, std::string>& drives,
               const std::map<char, std::string>& current_directories, char current_drive);
Resolved resolve(const std::string& dos_path);
// The host path of a file that is there or may be made there; empty when a
// folder on the way is missing or the drive is unknown.
std::string host_path(const std::string& dos_path);

}  // namespace pc::dos_paths

#endif
