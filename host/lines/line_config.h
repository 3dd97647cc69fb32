// The TOLVAR_COMn values: which host line stands behind a COM port and how.
//   listen:[ADDRESS:]PORT   wait for one caller (loopback unless an address is given)
//   connect:HOST:PORT       call out
//   fd:N                    a descriptor the BBS hands over (its caller's socket)
//   handle:N                the same on Windows, where N is the socket's handle
//   stdio                   standard input and output as raw bytes
//   serial:DEVICE           a real serial port with its modem lines
// Options after commas: telnet | raw (telnet is the default for listen,
// connect and a handed-over TCP socket; raw for pipes and terminals), speed=N | speed=max (max, unpaced, is the default except for
// serial devices, which run at their divisor's speed), uart=16550a | 16450 | 8250,
// charset=cp437 | utf8 (cp437 is the default, as BBS terminals expect; utf8
// for sockets and stdio).
#ifndef TOLVARIN_HOST_LINES_LINE_CONFIG_H
#define TOLVARIN_HOST_LINES_LINE_CONFIG_H

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace host {

struct LineConfig {
    enum Kind { LISTEN, CONNECT, FD, STDIO, SERIAL } kind = LISTEN;
    std::string host;        // listen address or the host called
    uint16_t port = 0;
    int fd = -1;             // FD, and SERIAL on a device the BBS left open
    std::string device;
    bool telnet = false;
    bool utf8 = false;       // charset=utf8: the caller's terminal is UTF-8, not code page 437
    bool telnet_chosen = false;   // telnet or raw was given, not left to the default
    bool paced = false;
    uint32_t speed = 115200;
    pc::UartKind uart = pc::UartKind::uart_16550a;
};

// Empty on success, else what is wrong with `text`.
std::string parse_line_config(const std::string& text, LineConfig& line);

// The options after the line's kind alone ("charset=utf8,speed=2400"), on
// top of what `line` holds already. Empty on success, else what is wrong.
std::string parse_line_options(const std::string& options, LineConfig& line);

// Opens the line (a listening line waits here for its caller) and plugs it
// into `port`. Empty on success, else a message for the sysop.
std::string open_line_config(const LineConfig& line, pc::ComPortConfig& port);

}  // namespace host

#endif
