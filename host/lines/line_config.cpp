#include "host/lines/line_config.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

bool parse_number(const std::string& text, unsigned long maximum, unsigned long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    value = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && value <= maximum;
}

// HOST:PORT, or PORT alone when `host_optional`.
std::string parse_endpoint(const std::string& text, bool host_optional, LineConfig& line)
{
    size_t colon = text.rfind(':');
    std::string port_text = colon == std::string::npos ? text : text.substr(colon + 1);
    line.host = colon == std::string::npos ? "" : text.substr(0, colon);
    if (line.host.size() > 1 && line.host.front() == '[' && line.host.back() == ']')
        line.host = line.host.substr(1, line.host.size() - 2);
    unsigned long port;
    if (!parse_number(port_text, 65535, port) || port == 0) return "bad port number \"" + port_text + "\"";
    line.port = static_cast<uint16_t>(port);
    if (line.host.empty() && !host_optional) return "a host name is needed before the port";
    return "";
}

std::string parse_option(const std::string& option, LineConfig& line)
{
    unsigned long number;
    if (option == "telnet" || option == "raw") {
        line.telnet = option == "telnet";
        line.telnet_chosen = true;
    } else if (option == "speed=max") line.paced = false;
    else if (option.rfind("speed=", 0) == 0 && parse_number(option.substr(6), 115200, number) && number >= 2) {
        line.paced = line.kind != LineConfig::SERIAL;   // a device paces itself
        line.speed = static_cast<uint32_t>(number);
    } else if (option == "uart=16550a") line.uart = pc::UartKind::uart_16550a;
    else if (option == "uart=16450") line.uart = pc::UartKind::uart_16450;
    else if (option == "uart=8250") line.uart = pc::UartKind::uart_8250;
    else if (option == "charset=cp437") line.utf8 = false;
    else if (option == "charset=utf8") line.utf8 = true;
    else return "unknown option \"" + option + "\"";
    return "";
}

}  // namespace

std::string parse_line_config(const std::string& text, LineConfig& line)
{
    line = LineConfig{};
    std::string main = text.substr(0, text.find(','));
    std::string error;
    if (main.rfind("listen:", 0) == 0) {
        line.kind = LineConfig::LISTEN;
        line.telnet = true;
        error = parse_endpoint(main.substr(7), true, line);
    } else if (main.rfind("connect:", 0) == 0) {
        line.kind = LineConfig::CONNECT;
        line.telnet = true;
        error = parse_endpoint(main.substr(8), false, line);
    } else if (main.rfind("fd:", 0) == 0 || main.rfind("handle:", 0) == 0) {
        // On Windows the BBS hands over a socket's handle, and names it so.
        line.kind = LineConfig::FD;
        size_t number_at = main.find(':') + 1;
        unsigned long fd = 0;
        if (!parse_number(main.substr(number_at), 0x7FFFFFFF, fd))
            error = "bad descriptor number \"" + main.substr(number_at) + "\"";
        line.fd = static_cast<int>(fd);
    } else if (main == "stdio") {
        line.kind = LineConfig::STDIO;
    } else if (main.rfind("serial:", 0) == 0 && main.size() > 7) {
        line.kind = LineConfig::SERIAL;
        line.device = main.substr(7);
        line.speed = 38400;
    } else {
        error = "unknown line \"" + main + "\"";
    }
    size_t comma = text.find(',');
    if (error.empty() && comma != std::string::npos) error = parse_line_options(text.substr(comma + 1), line);
    return error;
}

std::string parse_line_options(const std::string& options, LineConfig& line)
{
    std::string error;
    for (size_t at = 0; error.empty() && at <= options.size();) {
        size_t next = std::min(options.find(',', at), options.size());
        error = parse_option(options.substr(at, next - at), line);
        at = next + 1;
    }
    // The device line hands the UART's bytes straight to the port; a UTF-8
    // terminal there would need the same conversion in its driver.
    if (error.empty() && line.utf8 && line.kind == LineConfig::SERIAL)
        error = "charset=utf8 is for socket and stdio lines";
    return error;
}

}  // namespace host
