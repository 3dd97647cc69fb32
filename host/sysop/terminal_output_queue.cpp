#include "host/sysop/terminal_output_queue.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace host {
namespace {

// A whole-screen drawing with colours is some tens of kilobytes: the pipe
// holds it whole, so the library never waits on it between two collections.
constexpr int pipe_room = 1024 * 1024;

}  // namespace

FILE* TerminalOutputQueue::open(int terminal)
{
    close();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    fcntl(ends[1], F_SETPIPE_SZ, pipe_room);   // the default room also serves
    library_stream_ = fdopen(ends[1], "w");
    if (library_stream_ == nullptr) {
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    pipe_read_ = ends[0];
    terminal_ = terminal;
    // A terminal opened afresh is a description of its own, nonblocking
    // without changing the one that the sysop's shell and the F5 shell
    // share (left nonblocking after a crash, it would end the shell).
    const char* name = isatty(terminal) == 1 ? ttyname(terminal) : nullptr;
    if (name != nullptr) own_writer_ = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return library_stream_;
}

void TerminalOutputQueue::close()
{
    if (library_stream_ != nullptr) std::fclose(library_stream_);
    if (pipe_read_ >= 0) ::close(pipe_read_);
    if (own_writer_ >= 0) ::close(own_writer_);
    library_stream_ = nullptr;
    pipe_read_ = own_writer_ = terminal_ = -1;
    held_.clear();
}

void TerminalOutputQueue::collect()
{
    if (pipe_read_ < 0) return;
    std::fflush(library_stream_);
    char block[16384];
    ssize_t got;
    while ((got = read(pipe_read_, block, sizeof block)) > 0) held_.append(block, static_cast<size_t>(got));
}

ssize_t TerminalOutputQueue::write_without_waiting(const char* bytes, size_t count)
{
    if (own_writer_ >= 0) return write(own_writer_, bytes, count);
    // Not a terminal (a pipe or a file of a test, a socket): nonblocking
    // only for the moment of this write.
    int flags = fcntl(terminal_, F_GETFL);
    if (flags < 0) return -1;
    if (!(flags & O_NONBLOCK)) fcntl(terminal_, F_SETFL, flags | O_NONBLOCK);
    ssize_t written = write(terminal_, bytes, count);
    int saved = errno;
    if (!(flags & O_NONBLOCK)) fcntl(terminal_, F_SETFL, flags);
    errno = saved;
    return written;
}

void TerminalOutputQueue::send()
{
    size_t sent = 0;
    while (sent < held_.size()) {
        ssize_t written = write_without_waiting(held_.data() + sent, held_.size() - sent);
        if (written > 0) {
            sent += static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            sent = held_.size();   // a terminal gone for good takes nothing ever again
        }
        break;
    }
    held_.erase(0, sent);
}

void TerminalOutputQueue::move_on()
{
    collect();
    send();
}

bool TerminalOutputQueue::all_taken()
{
    move_on();
    return held_.empty();
}

bool TerminalOutputQueue::wait_taken(int milliseconds)
{
    for (int waited = 0;; waited += 10) {
        if (all_taken()) return true;
        if (waited >= milliseconds) return false;
        pollfd ready{terminal_, POLLOUT, 0};
        poll(&ready, 1, 10);
    }
}

void TerminalOutputQueue::forget_unsent()
{
    collect();
    held_.clear();
}

void TerminalOutputQueue::put(const std::string& bytes)
{
    collect();
    held_ += bytes;
    send();
}

}  // namespace host
