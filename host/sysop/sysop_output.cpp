#include "host/sysop/sysop_output.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

SysopOutput::SysopOutput(int descriptor) : descriptor_(descriptor), writer_(descriptor)
{
    struct stat info{};
    if (descriptor < 0 || fstat(descriptor, &info) != 0) {
        descriptor_ = writer_ = -1;
        return;
    }
    if (S_ISREG(info.st_mode)) return;   // a file takes every write at once
    socket_ = S_ISSOCK(info.st_mode);
    if (socket_) return;                  // sent with MSG_DONTWAIT
    // A terminal or pipe opened anew is an open file of our own, so it may
    // refuse to wait without changing the descriptor that others share.
    std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    int reopened = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (reopened >= 0) {
        writer_ = reopened;
        own_writer_ = true;
    }
}

SysopOutput::~SysopOutput()
{
    finish(500);
    if (own_writer_) ::close(writer_);
}

void SysopOutput::write(std::string_view bytes)
{
    if (writer_ < 0) return;
    size_t room = held_limit - std::min(held_limit, held_.size());
    size_t taken = std::min(room, bytes.size());
    held_.append(bytes.data(), taken);
    dropped_ += bytes.size() - taken;
    send_held();
}

void SysopOutput::send_held()
{
    size_t done = 0;
    while (writer_ >= 0 && done < held_.size()) {
        size_t left = held_.size() - done;
        ssize_t put;
        if (socket_) {
            put = ::send(writer_, held_.data() + done, left, MSG_DONTWAIT | MSG_NOSIGNAL);
        } else if (own_writer_) {
            put = ::write(writer_, held_.data() + done, left);
        } else {
            // Shared and blocking (a FIFO we could not open anew, or a file):
            // a page goes without waiting once the descriptor polls writable.
            pollfd ready{writer_, POLLOUT, 0};
            if (poll(&ready, 1, 0) <= 0) break;
            put = ::write(writer_, held_.data() + done, std::min<size_t>(left, 4096));
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (put <= 0) {   // gone for good: nothing more can be shown there
            failure_ = put < 0 ? errno : EIO;
            dropped_ += held_.size() - done;
            done = held_.size();
            writer_ = -1;
            break;
        }
        done += static_cast<size_t>(put);
    }
    held_.erase(0, done);
}

void SysopOutput::finish(int milliseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    send_held();
    while (writer_ >= 0 && !held_.empty() && std::chrono::steady_clock::now() < until) {
        pollfd ready{writer_, POLLOUT, 0};
        poll(&ready, 1, 20);
        send_held();
    }
    dropped_ += held_.size();
    held_.clear();
}

}  // namespace host
