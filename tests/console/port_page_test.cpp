// The port-status page over a real UART line: the modem signals in their
// templates, the warnings, the UART kind.
#include <functional>
#include <memory>

#include <ostream>

#include <gtest/gtest.h>

#include "console/console_session.h"
#include "door/console/status_lines.h"
#include "door/serial/port_driver.h"
#include "support/scripted_line.h"

namespace {

struct PortPageCase {
    const char* name;
    pc::UartKind uart;
    std::function<void(ScriptedLine&)> adjust;   // after the line is open
    std::string row_24, row_25;
    std::vector<uint8_t> attributes_24, attributes_25;
};

void PrintTo(const PortPageCase& c, std::ostream* out) { *out << c.name; }

class PortPage : public testing::TestWithParam<PortPageCase> {};

TEST_P(PortPage, ShowsTheLineInItsTemplatesAndFixedColumns)
{
    const PortPageCase& c = GetParam();
    auto line = std::make_shared<ScriptedLine>();
    VirtualPc pc([&](pc::Config& config) {
        config.com[0].line = line;
        config.com[0].uart = c.uart;
    });
    std::vector<uint8_t> image;
    fill_session(Drop::generic, image);   // five blanks of node text
    door.com_port = 1;
    open_line(door.com_port);
    ASSERT_EQ(door.line_active, 1);
    door.tqueue_overflows = 0x0100;   // only the low byte counts
    c.adjust(*line);
    door.status_page = 2;

    status_help_key();

    EXPECT_EQ(door.status_page, 3);
    EXPECT_EQ(pc.row(24), c.row_24);
    EXPECT_EQ(pc.row(25), c.row_25);
    EXPECT_EQ(attributes_of(pc, 24), c.attributes_24);
    EXPECT_EQ(attributes_of(pc, 25), c.attributes_25);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PortPage,
    testing::Values(
        PortPageCase{"FifoUartWithCtsLow", pc::UartKind::uart_16550a,
                     [](ScriptedLine& line) {
                         line.cts = false;
                         line.dsr = false;
                     },
                     layout({{7, " DTE Baud: 38"}, {20, " ErrCorr: No"}, {50, " CTS: 0 DCD: 1"}}),
                     layout({{3, " Carrier : 2400"}, {20, " Uart   : 16550A FIFO enabled"},
                             {50, " DSR: 0 DTR: 1"}}),
                     attribute_layout(0x70, {}), attribute_layout(0x70, {})},
        PortPageCase{"QueueFullAndFlowWarnings", pc::UartKind::uart_16450,
                     [](ScriptedLine& line) {
                         line.dcd = false;
                         delay_ms(20);
                         line.type("\x13");   // the caller's XOFF pauses our output
                         delay_ms(20);
                         door.error_correcting = 1;
                         door.tqueue_overflows = 0x0101;
                     },
                     layout({{7, " DTE Baud: 38"}, {20, " ErrCorr: Yes"}, {50, " CTS: 1 DCD: 0"},
                             {67, "TQUEUE FULL"}}),
                     layout({{3, " Carrier : 2400"}, {20, " Uart   : 8250/16450"}, {50, " DSR: 1 DTR: 1"},
                             {67, "FLOW"}}),
                     attribute_layout(0x70, {{67, 77, 0xF0}}), attribute_layout(0x70, {{67, 70, 0xF0}})},
        // A word in the speed field is a caller on the line like any other.
        PortPageCase{"RloginCallerStillHasAUart", pc::UartKind::uart_16550a,
                     [](ScriptedLine&) { text_copy_into(door.connect_speed, "RLogi"); },
                     layout({{7, " DTE Baud: 38"}, {20, " ErrCorr: No"}, {50, " CTS: 1 DCD: 1"}}),
                     layout({{3, " Carrier : RLogi"}, {20, " Uart   : 16550A FIFO enabled"},
                             {50, " DSR: 1 DTR: 1"}}),
                     attribute_layout(0x70, {}), attribute_layout(0x70, {})}),
    [](const testing::TestParamInfo<PortPageCase>& case_info) { return case_info.param.name; });

}  // namespace
