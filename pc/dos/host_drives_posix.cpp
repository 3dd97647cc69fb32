/*
 * Adds C: over the host's root folder with the process's current directory, and changes nothing
 * when the configuration has a C: in either case.
 */
#include "pc/dos/host_drives.h"

#include <filesystem>
#include <system_error>

namespace pc::dos_paths {

void add_host_drives(std::map<char, std::string>& drives, std::map<char, std::string>& current_directories, char&)
{
    if (drives.find('C') != drives.end() || drives.find('c') != drives.end()) return;
    std::error_code ignored;
    drives.emplace('C', "/");
    current_directories['C'] = std::filesystem::current_path(ignored).string();
}

}  // namespace pc::dos_paths
