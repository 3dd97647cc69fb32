#include "pc/dos/paths.h"

#include <cctype>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace pc::dos_paths {
namespace {

struct Drive {
    std::string folder;
    std::vector<std::string> current;   // the current directory's components below `folder`
};

struct Drives {
    std::map<char, Drive> letters;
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

char upper(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

// `folder`/`name`, without doubling the slash of the root "/".
std::string below(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string joined(const std::string& folder, const std::vector<std::string>& parts)
{
    std::string path = folder;
    for (const std::string& part : parts) path = below(path, part);
    return path;
}

// The components of `directory` below `folder`; none when it lies outside.
std::vector<std::string> inside(const std::string& folder, const std::string& directory)
{
    std::vector<std::string> parts;
    std::filesystem::path relative =
        std::filesystem::path(directory).lexically_normal().lexically_relative(std::filesystem::path(folder).lexically_normal());
    if (relative.empty() || *relative.begin() == "..") return parts;
    for (const std::filesystem::path& part : relative) {
        if (part != "." && !part.empty()) parts.push_back(part.string());
    }
    return parts;
}

bool exists(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0;
}

// The entry of `folder` that `name` stands for, or empty.
std::string find_entry(const std::string& folder, const std::string& name)
{
    if (exists(below(folder, name))) return name;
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

void configure(const std::map<char, std::string>& folders,
               const std::map<char, std::string>& current_directories, char current_drive)
{
    drives.letters.clear();
    for (const auto& [letter, folder] : folders) drives.letters[upper(letter)] = {folder, {}};
    for (const auto& [letter, directory] : current_directories) {
        auto drive = drives.letters.find(upper(letter));
        if (drive != drives.letters.end()) drive->second.current = inside(drive->second.folder, directory);
    }
    drives.current = upper(current_drive);
}

Resolved resolve(const std::string& dos_path)
{
    char letter = drives.current;
    std::string rest = dos_path;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        letter = upper(rest[0]);
        rest = rest.substr(2);
    }
    auto drive = drives.letters.find(letter);
    if (drive == drives.letters.end()) return {Resolution::no_drive, {}};
    const std::string& root = drive->second.folder;

    // Matched components below the root, from the current directory unless
    // the path starts at the root.
    bool from_root = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    std::vector<std::string> found = from_root ? std::vector<std::string>{} : drive->second.current;
    std::vector<std::string> parts = components(rest);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == ".") continue;
        if (part == "..") {
            if (!found.empty()) found.pop_back();
            continue;
        }
        std::string folder = joined(root, found);
        std::string entry = find_entry(folder, part);
        bool last = i + 1 == parts.size();
        if (entry.empty()) {
            if (!last) return {Resolution::folder_missing, {}};
            return {Resolution::last_missing, below(folder, part)};
        }
        found.push_back(entry);
    }
    return {Resolution::found, joined(root, found)};
}

std::string host_path(const std::string& dos_path)
{
    Resolved where = resolve(dos_path);
    bool usable = where.resolution == Resolution::found || where.resolution == Resolution::last_missing;
    return usable ? where.host_path : std::string();
}

}  // namespace pc::dos_paths
