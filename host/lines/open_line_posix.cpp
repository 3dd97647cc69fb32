#include "host/lines/line_config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "host/lines/serial_device_line.h"
#include "host/lines/stream_line.h"
#include "host/startup/program_name.h"
#include "host/signals.h"
#include "host/sysop/sysop_descriptors.h"

namespace host {

namespace {

// A caller typing on this very terminal gets every byte as it is typed, as
// over a modem; the terminal is put back at program end.
termios terminal_before;
int raw_terminal = -1;

void make_terminal_raw(int fd)
{
    if (raw_terminal >= 0 || !isatty(fd) || tcgetattr(fd, &terminal_before) != 0) return;
    termios raw = terminal_before;
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    raw_terminal = fd;
    std::atexit([] { tcsetattr(raw_terminal, TCSANOW, &terminal_before); });
}

// A BBS hands over its caller's TCP connection with the telnet session it
// negotiated still going; anything else it hands over carries plain bytes.
bool is_tcp_socket(int fd)
{
    int domain = 0, type = 0;
    socklen_t size = sizeof domain;
    if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0) return false;
    size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return false;
    return (domain == AF_INET || domain == AF_INET6) && type == SOCK_STREAM;
}

void tune_socket(int fd)
{
    // Keystroke echoes go out at once rather than waiting for more.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

std::string resolve(const LineConfig& line, bool passive, addrinfo*& result)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = passive ? AI_NUMERICSERV : AI_NUMERICSERV | AI_ADDRCONFIG;
    std::string host = line.host.empty() ? "127.0.0.1" : line.host;
    std::string port = std::to_string(line.port);
    int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
    if (status != 0) return "cannot resolve " + host + ": " + gai_strerror(status);
    return "";
}

std::string open_listening(const LineConfig& line, int& caller)
{
    addrinfo* addresses = nullptr;
    std::string error = resolve(line, true, addresses);
    if (!error.empty()) return error;
    int server = -1;
    error = "cannot listen on " + (line.host.empty() ? std::string("127.0.0.1") : line.host) + ":" +
            std::to_string(line.port);
    for (addrinfo* a = addresses; a && server < 0; a = a->ai_next) {
        server = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (server < 0) continue;
        int on = 1;
        setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(server, a->ai_addr, a->ai_addrlen) != 0 || listen(server, 1) != 0) {
            error += std::string(": ") + std::strerror(errno);
            close(server);
            server = -1;
        }
    }
    freeaddrinfo(addresses);
    if (server < 0) return error;
    std::fprintf(stderr, "%s: waiting for a caller on port %u\n", program_name(), static_cast<unsigned>(line.port));
    // A signal ends the wait; the caller is taken once there is one.
    pollfd watched[] = {{server, POLLIN, 0}, {signal_wake_descriptor(), POLLIN, 0}};
    caller = -1;
    int accept_errno = 0;
    while (caller < 0 && ending_signal() == 0) {
        if (poll(watched, 2, -1) < 0 && errno != EINTR) {
            accept_errno = errno;
            break;
        }
        if (!(watched[0].revents & POLLIN)) continue;
        caller = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (caller < 0 && errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
            accept_errno = errno;
            break;
        }
    }
    close(server);   // one caller per door
    if (ending_signal() != 0) {
        if (caller >= 0) close(caller);
        return "a signal ended the wait for a caller";
    }
    if (caller < 0) return std::string("accepting a caller failed: ") + std::strerror(accept_errno);
    return "";
}

std::string open_connecting(const LineConfig& line, int& fd)
{
    addrinfo* addresses = nullptr;
    std::string error = resolve(line, false, addresses);
    if (!error.empty()) return error;
    error = "cannot connect to " + line.host + ":" + std::to_string(line.port);
    fd = -1;
    for (addrinfo* a = addresses; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            error += std::string(": ") + std::strerror(errno);
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(addresses);
    return fd < 0 ? error : "";
}

}  // namespace

std::string open_line_config(const LineConfig& line, pc::ComPortConfig& port)
{
    port.uart = line.uart;
    port.paced = line.paced;
    port.speed = line.speed;
    int fd = -1;
    bool telnet = line.telnet;
    std::string error;
    switch (line.kind) {
    case LineConfig::LISTEN:
        error = open_listening(line, fd);
        break;
    case LineConfig::CONNECT:
        error = open_connecting(line, fd);
        break;
    case LineConfig::FD:
        if (fcntl(line.fd, F_GETFD) < 0) error = "descriptor " + std::to_string(line.fd) + " is not open";
        fd = line.fd;
        if (error.empty() && !line.telnet_chosen) telnet = is_tcp_socket(fd);
        if (error.empty()) make_terminal_raw(fd);   // a caller's terminal, as standard input is below
        break;
    case LineConfig::STDIO:
        note_caller_descriptor(0);
        note_caller_descriptor(1);
        make_terminal_raw(0);
        port.line = std::make_shared<StreamLine>(0, 1, line.telnet, false, line.utf8);
        return "";
    case LineConfig::SERIAL: {
        auto device = line.fd >= 0 ? SerialDeviceLine::adopt(line.fd, line.device, error)
                                   : SerialDeviceLine::open(line.device, error);
        if (device) port.line = std::move(device);
        return error;
    }
    }
    if (!error.empty()) return error;
    note_caller_descriptor(fd);
    tune_socket(fd);
    port.line = std::make_shared<StreamLine>(fd, fd, telnet, true, line.utf8);
    return "";
}

}  // namespace host
