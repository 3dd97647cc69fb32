#include "pc/dos_paths.h"

#include <cctype>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace pc::dos_paths {
namespace {

struct Drives {
    std::map<char, std::string> folders;
    char current = 'C';
};

Drives drives;

bool same_ignoring_case(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

bool exists(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0;
}

// The entry of `folder` that `name` stands for, or empty.
std::string find_entry(const std::string& folder, const std::string& name)
{
    if (exists(folder + "/" + name)) return name;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return {};
    std::string match;
    while (dirent* entry = readdir(listing)) {
        if (same_ignoring_case(name, entry->d_name)) {
            match = entry->d_name;
            break;
        }
    }
    closedir(listing);
    return match;
}

std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

void configure(const std::map<char, std::string>& folders, char current_drive)
{
    drives.folders.clear();
    for (const auto& [letter, folder] : folders) {
        drives.folders[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = folder;
    }
    drives.current = static_cast<char>(std::toupper(static_cast<unsigned char>(current_drive)));
}

Resolved resolve(const std::string& dos_path)
{
    char letter = drives.current;
    std::string rest = dos_path;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        rest = rest.substr(2);
    }
    auto drive = drives.folders.find(letter);
    if (drive == drives.folders.end()) return {Resolution::no_drive, {}};

    std::vector<std::string> found;   // matched components below the root
    std::vector<std::string> parts = components(rest);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == ".") continue;
        if (part == "..") {
            if (!found.empty()) found.pop_back();
            continue;
        }
        std::string folder = drive->second;
        for (const std::string& component : found) folder += "/" + component;
        std::string entry = find_entry(folder, part);
        bool last = i + 1 == parts.size();
        if (entry.empty()) {
            if (!last) return {Resolution::folder_missing, {}};
            return {Resolution::last_missing, folder + "/" + part};
        }
        found.push_back(entry);
    }
    std::string path = drive->second;
    for (const std::string& component : found) path += "/" + component;
    return {Resolution::found, path};
}

}  // namespace pc::dos_paths

