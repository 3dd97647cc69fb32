#include <windows.h>

#include <string>

#include "host/tolvar/check_advice.h"

std::string user_name()
{
    char name[256];
    DWORD size = sizeof name;
    return GetUserNameA(name, &size) ? std::string(name) : std::string("this user");
}

// The PC names host paths with forward slashes; the sysop reads and types
// them with backslashes, relative to the current folder where they lie in it.
std::string for_the_shell(const std::string& host_path)
{
    std::string path = host_path;
    for (char& c : path) c = c == '/' ? '\\' : c;
    char here[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof here, here);
    if (length > 0 && length < sizeof here) {
        std::string folder = here;
        if (folder.back() != '\\') folder += '\\';
        if (path.size() > folder.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.data(),
                                                          static_cast<int>(folder.size()), folder.data(),
                                                          static_cast<int>(folder.size())) == CSTR_EQUAL)
            path = path.substr(folder.size());
    }
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

// Windows has no converter of its own that keeps the other bytes as they
// are; every editor that can save in another code page or with other line
// ends does it.
std::string to_cp437(const std::string& path)
{
    return "open " + path + " in an editor and save it in code page 437 (OEM United States)";
}

std::string to_cr_lf(const std::string& path)
{
    return "open " + path + " in an editor and save it with Windows (CR LF) line ends";
}
