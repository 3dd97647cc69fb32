// Starting the FOSSIL and DigiBoard drivers: which INT 14h calls go out, in
// which order, and what the session makes of the answers. A stand-in driver
// records the calls and answers as the case says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/serial/drivers.h"
#include "door/session/door_session.h"
#include "pc/pc.h"
#include "support/virtual_pc.h"

namespace {

struct Call {
    uint16_t ax, dx;
    bool operator==(const Call&) const = default;
};

std::vector<Call> calls;
uint16_t answering_init = 0;        // the FOSSIL initialisation that answers, 0: none
char* identification = nullptr;     // what DigiBoard function 06FFh points at

void stand_in_driver(Registers& r)
{
    calls.push_back({r.ax, r.dx});
    if (r.ax == answering_init) r.ax = 0x1954;
    if (r.ax == 0x06FF) r.set_es_bx(far_pointer(identification));
    if (r.ax == 0x1200) r.ax = 0x0100;
}

struct StartCase {
    const char* name;
    bool digi;
    uint16_t answering_init;
    const char* identification;   // nullptr: the registers come back as passed
    uint16_t result;
    std::vector<Call> calls;
    uint16_t fossil_init_function;
    uint16_t digi_idle_level;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class DriverStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(DriverStart, CallsTheDriverInOrderAndKeepsWhatItAnswered)
{
    const StartCase& c = GetParam();
    VirtualPc pc;
    calls.clear();
    set_vector(0x14, stand_in_driver, InterruptKind::SOFTWARE);
    answering_init = c.answering_init;
    std::string text = c.identification != nullptr ? c.identification : "";
    identification = c.identification != nullptr ? text.data() : nullptr;

    EXPECT_EQ(c.digi ? start_digi(3) : start_fossil(3), c.result);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(door.fossil_init_function, c.fossil_init_function);
    EXPECT_EQ(door.digi_idle_level, c.digi_idle_level);
    EXPECT_EQ(door.use_fossil, !c.digi && c.result == 1 ? 1 : 0);
    EXPECT_EQ(door.use_digi, c.digi && c.result == 1 ? 1 : 0);
    EXPECT_EQ(door.line_active, c.result);
    EXPECT_EQ(door.local_mode, c.result == 1 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, DriverStart,
    ::testing::Values(
        StartCase{"fossil", false, 0x1C00, nullptr, 1, {{0x1C00, 3}}, 0x1C00, 0},
        StartCase{"older_fossil", false, 0x0400, nullptr, 1, {{0x1C00, 3}, {0x0400, 3}}, 0x0400, 0},
        StartCase{"no_fossil", false, 0, nullptr, 0, {{0x1C00, 3}, {0x0400, 3}}, 0x0400, 0},
        StartCase{"digi", true, 0, "DIGI", 1, {{0x06FF, 3}, {0x2001, 3}, {0x0900, 3}, {0x1200, 3}}, 0x1C00, 0x0100},
        // Four characters at most, up to a blank.
        StartCase{"digi_with_more_text", true, 0, "DIGIBOARD", 1,
                  {{0x06FF, 3}, {0x2001, 3}, {0x0900, 3}, {0x1200, 3}}, 0x1C00, 0x0100},
        StartCase{"short_name", true, 0, "DIG I", 0, {{0x06FF, 3}}, 0x1C00, 0},
        StartCase{"other_driver", true, 0, "FOSL", 0, {{0x06FF, 3}}, 0x1C00, 0},
        StartCase{"no_identification", true, 0, nullptr, 0, {{0x06FF, 3}}, 0x1C00, 0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
