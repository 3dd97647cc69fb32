// The drives DOS has of the host system's own, beside those the
// configuration names, and where a path the BBS gives begins:
//
//   POSIX    C: stands for the root folder, its current directory the
//            program's; a host path and a relative DOS path both name what
//            they name on the host
//   Windows  every drive letter of the system's stands for that drive, the
//            current one for the program's current directory, so a path
//            the BBS writes (C:\BBS\NODE1\DOOR32.SYS) is the file it names
//
// A letter the configuration names keeps the folder given for it.
#ifndef TOLVARIN_PC_DOS_HOST_DRIVES_H
#define TOLVARIN_PC_DOS_HOST_DRIVES_H

#include <map>
#include <string>

namespace pc::dos_paths {

void add_host_drives(std::map<char, std::string>& drives, std::map<char, std::string>& current_directories,
                     char& current_drive);

}  // namespace pc::dos_paths

#endif
