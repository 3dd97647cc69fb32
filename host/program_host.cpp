#include "host/program_host.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/cp437.h"

extern char** environ;

namespace host {
namespace {

constexpr size_t flush_threshold = 4096;

int signal_pipe[2] = {-1, -1};

void on_signal(int)
{
    int saved = errno;
    pc::post_ctrl_break();
    if (signal_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = ::write(signal_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

void drain(int descriptor)
{
    char buffer[64];
    while (::read(descriptor, buffer, sizeof buffer) > 0) {}
}

void write_all(int descriptor, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = ::write(descriptor, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        done += static_cast<size_t>(put);
    }
}

// A terminal byte as the BIOS key word the keyboard would give.
uint16_t key_word_of(uint8_t byte)
{
    switch (byte) {
    case '\n': return 0x1C0D;
    case 0x7F: return 0x0E08;
    case 0x1B: return 0x011B;
    default: return byte;
    }
}

}  // namespace

void install_signal_handlers()
{
    if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signal_pipe[0] = signal_pipe[1] = -1;
    }
    struct sigaction action{};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A caller who hangs up must not end the door before it has written its
    // files back: a write to the dead line fails instead.
    signal(SIGPIPE, SIG_IGN);
}

ProgramHost::ProgramHost(int output_descriptor)
    : output_(output_descriptor), watch_terminal_(output_descriptor == 1 && isatty(0) == 1)
{
}

ProgramHost::~ProgramHost() { flush(); }

void ProgramHost::console_byte(uint8_t byte)
{
    switch (escape_) {
    case Escape::escape:
        escape_ = byte == '[' ? Escape::sequence : Escape::none;
        return;
    case Escape::sequence:
        if (byte >= 0x40 && byte <= 0x7E) escape_ = Escape::none;
        else if (byte < 0x20) escape_ = Escape::none;
        return;
    case Escape::none: break;
    }
    if (byte == 0x1B) {
        escape_ = Escape::escape;
        return;
    }
    if (byte == '\r' || byte == 0) return;   // a terminal line ends with the LF alone
    if (byte == '\n' || byte == '\a' || byte == '\b' || byte == '\t') pending_ += static_cast<char>(byte);
    else append_cp437_as_utf8(pending_, byte);
    if (byte == '\n' || pending_.size() >= flush_threshold) flush();
}

void ProgramHost::flush()
{
    write_all(output_, pending_);
    pending_.clear();
}

void ProgramHost::speaker(bool on, uint32_t)
{
    if (!on) return;
    pending_ += '\a';
    flush();
}

void ProgramHost::watch_line(std::shared_ptr<pc::LineBackend> line) { lines_.push_back(std::move(line)); }

void ProgramHost::read_terminal_keys()
{
    uint8_t buffer[64];
    ssize_t got = ::read(0, buffer, sizeof buffer);
    if (got <= 0) {
        watch_terminal_ = false;   // end of input: nothing more will come
        return;
    }
    for (ssize_t i = 0; i < got; ++i) pc::push_key(key_word_of(buffer[i]));
}

void ProgramHost::wait_until(uint64_t deadline_us)
{
    flush();
    uint64_t now = pc::now_us();
    if (deadline_us <= now) return;
    std::vector<pollfd> watched;
    if (signal_pipe[0] >= 0) watched.push_back({signal_pipe[0], POLLIN, 0});
    if (watch_terminal_) watched.push_back({0, POLLIN, 0});
    for (const auto& line : lines_) {
        int descriptor = line->wait_descriptor();
        if (descriptor >= 0) watched.push_back({descriptor, POLLIN, 0});
    }
    uint64_t wait = deadline_us - now;
    timespec timeout{static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000 * 1000)};
    if (ppoll(watched.data(), watched.size(), &timeout, nullptr) <= 0) return;
    for (const pollfd& entry : watched) {
        if (!(entry.revents & (POLLIN | POLLHUP))) continue;
        if (entry.fd == signal_pipe[0]) drain(entry.fd);
        else if (entry.fd == 0 && watch_terminal_) read_terminal_keys();
    }
}

int ProgramHost::run_program(const std::string& program)
{
    flush();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace host
