/*
 * Adds the drive letters Windows reports that the configuration lacks, then gives the process's
 * current directory to its drive.
 */
#include "pc/dos/host_drives.h"

#include <cctype>
#include <windows.h>

namespace pc::dos_paths {

void add_host_drives(std::map<char, std::string>& drives, std::map<char, std::string>& current_directories,
                     char& current_drive)
{
    // Asked before the loop, which fills the map itself.
    bool configured = !drives.empty();
    DWORD present = GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // Bit 0 stands for A:, so C: is tested with 1 << 2.
        if (!(present & (1u << (letter - 'A')))) continue;
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        if (drives.count(letter) != 0 || drives.count(lower) != 0) continue;
        drives[letter] = std::string(1, letter) + ":/";
    }
    char here[MAX_PATH * 2];
    DWORD length = GetCurrentDirectoryA(sizeof here, here);
    // A length of 0 is a failure, one not below the buffer's size did not fit, and a network path
    // has no drive letter.
    if (length < 2 || length >= sizeof here || here[1] != ':') return;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(here[0])));
    if (drives[letter] != std::string(1, letter) + ":/") return;   // the sysop's folder, not the system's drive
    current_directories.emplace(letter, std::string(here, length));
    // Relative paths start where the program was started, as on the host.
    if (!configured) current_drive = letter;
}

}  // namespace pc::dos_paths
