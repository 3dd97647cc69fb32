// The door's end of the sysop's console socket (--sysop-socket=PATH): a
// Unix-domain socket that only the door's user may reach. It is made with
// mode 0600 in a folder nobody else may write (where another user could
// put a socket of their own in its place, or remove it), a socket a killed
// door left behind is replaced, a live door's is left alone, and whatever
// else is at PATH is never touched. The socket goes when the door ends.
#ifndef TOLVARIN_HOST_ATTACH_SYSOP_SOCKET_H
#define TOLVARIN_HOST_ATTACH_SYSOP_SOCKET_H

#include <string>
#include <sys/types.h>

namespace host::attach {

// PATH with each "%n" replaced by the node (and "%%" by "%"); `error` says
// why not when the path wants a node and the drop file names none.
std::string socket_path_for_node(const std::string& pattern, const std::string& node, std::string& error);

class SysopSocket {
public:
    // Listens at `path`; is_open() false and `error` says why when it cannot.
    SysopSocket(const std::string& path, std::string& error);
    // Removes the socket, if it is still the one made here.
    ~SysopSocket();
    SysopSocket(const SysopSocket&) = delete;
    SysopSocket& operator=(const SysopSocket&) = delete;

    bool is_open() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    const std::string& path() const { return path_; }
    // The next connection waiting, or -1; `uid` is its peer's user.
    int accept_one(uid_t& uid) const;

private:
    int descriptor_ = -1;
    std::string path_;
    ino_t inode_ = 0;
    dev_t device_ = 0;
};

// Only the door's own user and root may attach.
bool may_attach(uid_t peer);
// Connects to the socket at `path` (-1 and errno when it cannot).
int connect_to_socket(const std::string& path);

}  // namespace host::attach

#endif
