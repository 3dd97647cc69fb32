// The lines of the Windows program: a socket handle the BBS handed over
// (DOOR32.SYS or handle:N), a socket it listens on or connects with,
// standard input and output, and a serial port (serial:COMn, or the handle
// of a DOOR32.SYS of comm type 1).
#include "host/lines/line_config.h"

#include <cstdio>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "host/lines/stream_line.h"
#include "host/windows/comm_port_line.h"
#include "host/signals.h"
#include "host/startup/program_name.h"
#include "host/sysop/sysop_descriptors.h"
#include "host/windows/socket_handle.h"
#include "host/windows/winsock.h"

namespace host {
namespace {

std::string socket_error_text(int error)
{
    char text[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
    return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
}

// A BBS hands over its caller's TCP connection with the telnet session it
// negotiated still going; anything else it hands over carries plain bytes.
// A socket this process's socket layer cannot tell about (inherited, under
// Wine) is taken for the TCP connection a BBS hands over.
bool is_tcp_socket(SOCKET socket)
{
    WSAPROTOCOL_INFOA info{};
    int size = sizeof info;
    if (getsockopt(socket, SOL_SOCKET, SO_PROTOCOL_INFOA, reinterpret_cast<char*>(&info), &size) != 0)
        return WSAGetLastError() == WSAENOTSOCK;
    return (info.iAddressFamily == AF_INET || info.iAddressFamily == AF_INET6) && info.iSocketType == SOCK_STREAM;
}

void tune_socket(SOCKET socket)
{
    // Keystroke echoes go out at once rather than waiting for more.
    BOOL on = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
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
    if (status != 0) return "cannot resolve " + host + ": " + socket_error_text(status);
    return "";
}

// The door's own sockets are not for the programs it starts (F5's shell).
SOCKET own_socket(const addrinfo* address)
{
    return WSASocketW(address->ai_family, address->ai_socktype, address->ai_protocol, nullptr, 0,
                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

std::string open_listening(const LineConfig& line, SOCKET& caller)
{
    addrinfo* addresses = nullptr;
    std::string error = resolve(line, true, addresses);
    if (!error.empty()) return error;
    SOCKET server = INVALID_SOCKET;
    error = "cannot listen on " + (line.host.empty() ? std::string("127.0.0.1") : line.host) + ":" +
            std::to_string(line.port);
    for (addrinfo* a = addresses; a && server == INVALID_SOCKET; a = a->ai_next) {
        server = own_socket(a);
        if (server == INVALID_SOCKET) continue;
        if (bind(server, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0 || listen(server, 1) != 0) {
            error += ": " + socket_error_text(WSAGetLastError());
            closesocket(server);
            server = INVALID_SOCKET;
        }
    }
    freeaddrinfo(addresses);
    if (server == INVALID_SOCKET) return error;
    std::fprintf(stderr, "%s: waiting for a caller on port %u\n", program_name(), static_cast<unsigned>(line.port));
    // A console control event ends the wait; the caller is taken once there is one.
    caller = INVALID_SOCKET;
    while (caller == INVALID_SOCKET && ending_signal() == 0) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(server, &ready);
        timeval slice{0, 100000};
        int found = select(0, &ready, nullptr, nullptr, &slice);
        if (found == SOCKET_ERROR) {
            error = "accepting a caller failed: " + socket_error_text(WSAGetLastError());
            break;
        }
        if (found > 0) caller = accept(server, nullptr, nullptr);
    }
    closesocket(server);   // one caller per door
    if (ending_signal() != 0) {
        if (caller != INVALID_SOCKET) closesocket(caller);
        return "a signal ended the wait for a caller";
    }
    if (caller == INVALID_SOCKET) return error;
    SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, 0);
    return "";
}

std::string open_connecting(const LineConfig& line, SOCKET& socket)
{
    addrinfo* addresses = nullptr;
    std::string error = resolve(line, false, addresses);
    if (!error.empty()) return error;
    error = "cannot connect to " + line.host + ":" + std::to_string(line.port);
    socket = INVALID_SOCKET;
    for (addrinfo* a = addresses; a && socket == INVALID_SOCKET; a = a->ai_next) {
        socket = own_socket(a);
        if (socket == INVALID_SOCKET) continue;
        if (connect(socket, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
            error += ": " + socket_error_text(WSAGetLastError());
            closesocket(socket);
            socket = INVALID_SOCKET;
        }
    }
    freeaddrinfo(addresses);
    return socket == INVALID_SOCKET ? error : "";
}

}  // namespace

std::string open_line_config(const LineConfig& line, pc::ComPortConfig& port)
{
    start_winsock();
    port.uart = line.uart;
    port.paced = line.paced;
    port.speed = line.speed;
    SOCKET socket = INVALID_SOCKET;
    bool telnet = line.telnet;
    std::string error;
    switch (line.kind) {
    case LineConfig::LISTEN:
        error = open_listening(line, socket);
        break;
    case LineConfig::CONNECT:
        error = open_connecting(line, socket);
        break;
    case LineConfig::FD: {
        socket = static_cast<SOCKET>(line.fd);
        if (!is_socket_handle(reinterpret_cast<HANDLE>(socket)))
            error = "handle " + std::to_string(line.fd) + " is not an open socket";
        if (error.empty() && !line.telnet_chosen) telnet = is_tcp_socket(socket);
        break;
    }
    case LineConfig::STDIO:
        note_caller_descriptor(0);
        note_caller_descriptor(1);
        port.line = std::make_shared<StreamLine>(0, 1, line.telnet, false, line.utf8);
        return "";
    case LineConfig::SERIAL: {
        auto device = line.fd >= 0 ? CommPortLine::adopt(reinterpret_cast<HANDLE>(static_cast<intptr_t>(line.fd)),
                                                         line.device, error)
                                   : CommPortLine::open(line.device, error);
        if (device) port.line = std::move(device);
        return error;
    }
    }
    if (!error.empty()) return error;
    note_caller_descriptor(static_cast<int>(socket));
    tune_socket(socket);
    int descriptor = static_cast<int>(socket);
    port.line = std::make_shared<StreamLine>(descriptor, descriptor, telnet, true, line.utf8);
    return "";
}

}  // namespace host
