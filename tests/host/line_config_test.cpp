// TOLVAR_COMn values: what each names, and the sysop's message for a line
// that cannot be used.
#include <gtest/gtest.h>

#include <unistd.h>

#include "host/lines/com_lines.h"
#include "host/lines/line_config.h"
#include "support/case_name.h"
#include "support/door_process.h"

namespace {

using K = host::LineConfig::Kind;

struct ParseCase {
    const char* name;
    const char* text;
    K kind;
    const char* host;
    unsigned port;
    bool telnet, paced;
    uint32_t speed;
    pc::UartKind uart;
};

class LineConfigParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LineConfigParse, ParsesEachLineWithItsDefaultsAndOptions)
{
    const ParseCase& c = GetParam();
    host::LineConfig line;
    ASSERT_EQ(host::parse_line_config(c.text, line), "") << c.text;
    EXPECT_EQ(line.kind, c.kind) << c.text;
    EXPECT_EQ(line.host, c.host) << c.text;
    EXPECT_EQ(line.port, c.port) << c.text;
    EXPECT_EQ(line.telnet, c.telnet) << c.text;
    EXPECT_EQ(line.paced, c.paced) << c.text;
    EXPECT_EQ(line.speed, c.speed) << c.text;
    EXPECT_EQ(line.uart, c.uart) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineConfigParse,
    ::testing::Values(
        ParseCase{"listen_on_a_port", "listen:2323", K::LISTEN, "", 2323, true, false, 115200,
                  pc::UartKind::uart_16550a},
        ParseCase{"listen_on_an_address_raw", "listen:0.0.0.0:23,raw", K::LISTEN, "0.0.0.0", 23, false, false, 115200,
                  pc::UartKind::uart_16550a},
        ParseCase{"listen_on_an_ipv6_address", "listen:[::1]:23", K::LISTEN, "::1", 23, true, false, 115200,
                  pc::UartKind::uart_16550a},
        ParseCase{"connect_with_a_speed", "connect:bbs.example:2000,speed=9600", K::CONNECT, "bbs.example", 2000, true,
                  true, 9600, pc::UartKind::uart_16550a},
        ParseCase{"fd_with_telnet_and_a_16450", "fd:5,telnet,uart=16450", K::FD, "", 0, true, false, 115200,
                  pc::UartKind::uart_16450},
        ParseCase{"stdio_with_an_8250_at_full_speed", "stdio,uart=8250,speed=max", K::STDIO, "", 0, false, false,
                  115200, pc::UartKind::uart_8250},
        ParseCase{"serial_at_its_default_speed", "serial:/dev/ttyS0", K::SERIAL, "", 0, false, false, 38400,
                  pc::UartKind::uart_16550a},
        ParseCase{"serial_with_a_speed", "serial:/dev/ttyS0,speed=2400", K::SERIAL, "", 0, false, false, 2400,
                  pc::UartKind::uart_16550a}),
    CaseName());

struct RejectCase {
    const char* name;
    const char* text;
};

class LineConfigReject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(LineConfigReject, RejectsWhatItCannotUse)
{
    const RejectCase& c = GetParam();
    host::LineConfig line;
    EXPECT_NE(host::parse_line_config(c.text, line), "") << c.text;
}

INSTANTIATE_TEST_SUITE_P(Lines, LineConfigReject,
                         ::testing::Values(RejectCase{"empty", ""},
                                           RejectCase{"listen_without_a_port", "listen:"},
                                           RejectCase{"listen_port_too_large", "listen:99999"},
                                           RejectCase{"listen_port_not_a_number", "listen:x"},
                                           RejectCase{"connect_without_a_host", "connect:2323"},
                                           RejectCase{"fd_without_a_number", "fd:"},
                                           RejectCase{"fd_negative", "fd:-1"},
                                           RejectCase{"serial_without_a_device", "serial:"},
                                           RejectCase{"unknown_kind", "modem:1"},
                                           RejectCase{"unknown_option", "stdio,fast"},
                                           RejectCase{"speed_zero", "stdio,speed=0"},
                                           RejectCase{"unknown_uart", "stdio,uart=16550"},
                                           RejectCase{"unknown_charset", "stdio,charset=latin1"},
                                           RejectCase{"utf8_on_a_serial_device", "serial:/dev/ttyS0,charset=utf8"}),
                         CaseName());

struct CharsetCase {
    const char* name;
    const char* text;
    bool utf8;
};

class LineConfigCharset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(LineConfigCharset, CharsetIsCodePage437UnlessTheLineSaysUtf8)
{
    const CharsetCase& c = GetParam();
    host::LineConfig line;
    ASSERT_EQ(host::parse_line_config(c.text, line), "") << c.text;
    EXPECT_EQ(line.utf8, c.utf8) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Lines, LineConfigCharset,
                         ::testing::Values(CharsetCase{"unsaid", "stdio", false},
                                           CharsetCase{"utf8", "stdio,charset=utf8", true},
                                           CharsetCase{"utf8_among_options", "listen:23,charset=utf8,raw", true},
                                           CharsetCase{"the_last_one_counts", "fd:3,charset=utf8,charset=cp437", false},
                                           CharsetCase{"cp437_on_a_serial_device", "serial:/dev/ttyS0,charset=cp437",
                                                       false}),
                         CaseName());

struct OpenFailureCase {
    const char* name;
    const char* text;   // nullptr: listen on a port already taken
    const char* says;
};

class LineConfigOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(LineConfigOpenFailure, ALineThatCannotBeOpenedSaysWhy)
{
    // A port already taken, a descriptor that is not open, a missing device.
    const OpenFailureCase& c = GetParam();
    uint16_t busy_port = 0;
    int busy = listen_on_loopback(busy_port);
    ASSERT_GE(busy, 0);
    std::string taken = "listen:" + std::to_string(busy_port);

    host::LineConfig line;
    ASSERT_EQ(host::parse_line_config(c.text != nullptr ? c.text : taken, line), "");
    pc::ComPortConfig port;
    std::string error = host::open_line_config(line, port);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(port.line, nullptr);
    close(busy);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineConfigOpenFailure,
    ::testing::Values(OpenFailureCase{"port_taken", nullptr, "cannot listen on 127.0.0.1:"},
                      OpenFailureCase{"descriptor_not_open", "fd:987", "descriptor 987 is not open"},
                      OpenFailureCase{"serial_device_missing", "serial:/nonexistent/ttyS9",
                                      "cannot open serial device /nonexistent/ttyS9"},
                      OpenFailureCase{"nobody_to_connect_to", "connect:127.0.0.1:1", "cannot connect to 127.0.0.1:1"}),
    CaseName());

// What the door says first on a descriptor handed over as fd:N: the telnet
// offers (IAC WILL ECHO first) on a TCP socket, nothing on anything else,
// unless telnet or raw is given.
struct HandedOver {
    const char* name;
    const char* options;
    bool tcp;
    bool telnet;
};

void PrintTo(const HandedOver& c, std::ostream* out) { *out << c.name; }

class HandedOverLine : public ::testing::TestWithParam<HandedOver> {};

// A connected TCP pair on loopback: the door's end and the caller's.
void tcp_pair(int& door_end, int& caller_end)
{
    uint16_t port = 0;
    int server = listen_on_loopback(port);
    ASSERT_GE(server, 0);
    caller_end = connect_to(port);
    door_end = accept_within(server, std::chrono::seconds(5));
    close(server);
}

TEST_P(HandedOverLine, SpeaksTelnetByDefaultOnlyOnATcpSocket)
{
    const HandedOver& c = GetParam();
    int door_end = -1, caller_end = -1;
    if (c.tcp) {
        tcp_pair(door_end, caller_end);
    } else {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);   // the door writes into the pipe, the caller reads it
        door_end = ends[1];
        caller_end = ends[0];
    }
    ASSERT_GE(door_end, 0);
    host::LineConfig line;
    ASSERT_EQ(host::parse_line_config("fd:" + std::to_string(door_end) + c.options, line), "");
    pc::ComPortConfig port;
    ASSERT_EQ(host::open_line_config(line, port), "");
    port.line.reset();   // closes the door's end once everything is written

    std::string received;
    char buffer[64];
    for (ssize_t n; (n = read(caller_end, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(received.rfind("\xFF\xFB\x01", 0) == 0, c.telnet) << received.size();
    if (!c.telnet) {
        EXPECT_EQ(received, "");
    }
    close(caller_end);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, HandedOverLine,
                         ::testing::Values(HandedOver{"tcp_socket", "", true, true},
                                           HandedOver{"tcp_socket_raw", ",raw", true, false},
                                           HandedOver{"pipe", "", false, false},
                                           HandedOver{"pipe_telnet", ",telnet", false, true}),
                         CaseName());

}  // namespace

namespace {

// A line variable set for one test only: every program a later test starts
// inherits this process's environment.
class LineVariable {
public:
    LineVariable(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~LineVariable() { unsetenv(name_); }
    LineVariable(const LineVariable&) = delete;
    LineVariable& operator=(const LineVariable&) = delete;

private:
    const char* name_;
};

TEST(ComLines, EachVariablePlugsItsLineIntoItsPort)
{
    LineVariable com3("TOLVAR_COM3", "stdio,uart=16450");
    pc::Config config;
    host::ComLines lines = host::open_com_lines(config, false);
    EXPECT_EQ(lines.error, "");
    EXPECT_TRUE(lines.caller_on_stdio);
    EXPECT_NE(config.com[2].line, nullptr);
    EXPECT_EQ(config.com[2].uart, pc::UartKind::uart_16450);
    EXPECT_EQ(config.com[0].line, nullptr);   // unset: nothing plugged in

    LineVariable com2("TOLVAR_COM2", "fd:987");
    pc::Config failing;
    EXPECT_EQ(host::open_com_lines(failing, false).error, "TOLVAR_COM2: descriptor 987 is not open");
}

}  // namespace
