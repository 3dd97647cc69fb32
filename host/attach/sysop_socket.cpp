#include "host/attach/sysop_socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace host::attach {
namespace {

std::string folder_of(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool fill_address(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Why the folder is no safe place for the socket, or "".
std::string folder_problem(const std::string& folder)
{
    struct stat status{};
    if (stat(folder.c_str(), &status) != 0)
        return "its folder " + folder + " cannot be used (" + std::strerror(errno) + ")";
    if (!S_ISDIR(status.st_mode)) return folder + " is no folder";
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return "its folder " + folder +
               " may be written by other users, who could replace the socket: use a folder only the door's user may write";
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return "its folder " + folder + " belongs to another user, who could replace the socket";
    return "";
}

// Paths to remove at exit, for an end that skips the destructors. Never
// destroyed: a socket may still be closed during the program's last
// destructions.
std::vector<std::string>& paths_to_remove()
{
    static auto* paths = new std::vector<std::string>;
    return *paths;
}

void remove_at_exit()
{
    for (const std::string& path : paths_to_remove()) unlink(path.c_str());
}

}  // namespace

std::string socket_path_for_node(const std::string& pattern, const std::string& node, std::string& error)
{
    std::string path;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            path += pattern[i];
            continue;
        }
        char next = pattern[++i];
        if (next == 'n') {
            if (node.empty()) {
                error = "the sysop socket " + pattern + " takes the node from the drop file, which names none";
                return "";
            }
            path += node;
        } else if (next == '%') {
            path += '%';
        } else {
            path += '%';
            path += next;
        }
    }
    return path;
}

bool may_attach(uid_t peer) { return peer == 0 || peer == geteuid(); }

int connect_to_socket(const std::string& path)
{
    sockaddr_un address;
    if (!fill_address(path, address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

SysopSocket::SysopSocket(const std::string& path, std::string& error) : path_(path)
{
    std::string lead = "the sysop socket " + path + ": ";
    sockaddr_un address;
    if (!fill_address(path, address)) {
        error = lead + "the path is empty or longer than " + std::to_string(sizeof address.sun_path - 1) + " bytes";
        return;
    }
    if (std::string problem = folder_problem(folder_of(path)); !problem.empty()) {
        error = lead + problem;
        return;
    }
    struct stat existing{};
    if (lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = lead + "something else is there, and it is left alone";
            return;
        }
        int live = connect_to_socket(path);
        if (live >= 0) {
            close(live);
            error = lead + "another door is listening there";
            return;
        }
        // Nobody listens: a socket left by a door that was killed.
        if (errno == ECONNREFUSED) unlink(path.c_str());
    }
    int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        error = lead + std::strerror(errno);
        return;
    }
    // The socket is born with mode 0600: no moment in which another user
    // could connect before a chmod.
    mode_t before = umask(0177);
    int bound = bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int bind_error = errno;
    umask(before);
    if (bound != 0 || listen(descriptor, 8) != 0) {
        error = lead + std::strerror(bound != 0 ? bind_error : errno);
        close(descriptor);
        return;
    }
    struct stat made{};
    if (stat(path.c_str(), &made) == 0) {
        inode_ = made.st_ino;
        device_ = made.st_dev;
    }
    descriptor_ = descriptor;
    static bool registered = false;
    if (!registered) registered = std::atexit(remove_at_exit) == 0;
    paths_to_remove().push_back(path);
}

SysopSocket::~SysopSocket()
{
    if (descriptor_ < 0) return;
    close(descriptor_);
    struct stat now{};
    if (lstat(path_.c_str(), &now) == 0 && now.st_ino == inode_ && now.st_dev == device_) unlink(path_.c_str());
    auto& paths = paths_to_remove();
    for (auto at = paths.begin(); at != paths.end(); ++at) {
        if (*at == path_) {
            paths.erase(at);
            break;
        }
    }
}

int SysopSocket::accept_one(uid_t& uid) const
{
    int client = accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) return -1;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        close(client);
        return -1;
    }
    uid = credentials.uid;
    return client;
}

}  // namespace host::attach
