#include <pwd.h>
#include <string>
#include <unistd.h>

#include "host/tolvar/check_advice.h"

std::string user_name()
{
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? entry->pw_name : "uid " + std::to_string(geteuid());
}

// A host path as the sysop types it here: relative to the current folder
// when it lies inside it, quoted for the shell when it needs to be.
std::string for_the_shell(const std::string& host_path)
{
    std::string path = host_path;
    char here[4096];
    if (getcwd(here, sizeof here) != nullptr) {
        std::string folder = std::string(here) + "/";
        if (path.compare(0, folder.size(), folder) == 0) path = path.substr(folder.size());
    }
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/-+") ==
        std::string::npos)
        return path;
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// TRANSLIT: a character CP437 lacks (curly quotes, say) becomes its
// nearest, instead of iconv stopping there.
std::string to_cp437(const std::string& path)
{
    return "iconv -f UTF-8 -t CP437//TRANSLIT " + path + " > " + path + ".437 && mv " + path + ".437 " + path;
}

std::string to_cr_lf(const std::string& path) { return "unix2dos " + path; }
