// The telnet layer between a socket and the door.
#include <gtest/gtest.h>

#include <libtelnet.h>

#include "host/lines/telnet_filter.h"
#include "support/case_name.h"

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

std::string from_client(host::TelnetFilter& filter, const std::string& wire_in, std::string* answer = nullptr)
{
    std::string data, wire;
    filter.from_wire(reinterpret_cast<const uint8_t*>(wire_in.data()), wire_in.size(), data, wire);
    if (answer) *answer = wire;
    return data;
}

std::string to_client(host::TelnetFilter& filter, const std::string& data)
{
    std::string wire;
    filter.to_wire(reinterpret_cast<const uint8_t*>(data.data()), data.size(), wire);
    return wire;
}

TEST(TelnetFilter, OffersEchoSuppressGoAheadAndBinaryBothWays)
{
    host::TelnetFilter filter;
    std::string wire;
    filter.start(wire);
    EXPECT_EQ(wire, bytes({255, 251, 1, 255, 251, 3, 255, 253, 3, 255, 251, 0, 255, 253, 0}));
}

struct StripCase {
    const char* name;
    std::string wire;
    std::string data;
};

class TelnetFilterStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P(TelnetFilterStrip, StripsCommandsAndCollapsesTheClientsLineEnds)
{
    const StripCase& c = GetParam();
    host::TelnetFilter filter;
    EXPECT_EQ(from_client(filter, c.wire), c.data);
}

INSTANTIATE_TEST_SUITE_P(
    FromTheClient, TelnetFilterStrip,
    ::testing::Values(StripCase{"will_terminal_type", "A" + bytes({255, 251, 24}) + "B", "AB"},
                      StripCase{"a_subnegotiation", bytes({255, 250, 24, 0}) + "vt100" + bytes({255, 240}) + "q", "q"},
                      StripCase{"interrupt_and_nop", bytes({255, 244, 255, 241}) + "x", "x"},
                      StripCase{"an_escaped_0xff_is_data", bytes({255, 255}) + "z", bytes({255}) + "z"},
                      StripCase{"cr_nul", std::string("3\r\0" "4", 4), "3\r4"},
                      StripCase{"cr_lf", "3\r\n4", "3\r4"},
                      StripCase{"cr_then_cr_lf", "\r\r\n", "\r\r"},
                      StripCase{"a_nul_elsewhere_stays", std::string("a\0b", 3), std::string("a\0b", 3)}),
    CaseName());

TEST(TelnetFilter, LineEndSplitAcrossReadsIsStillOneCr)
{
    host::TelnetFilter filter;
    EXPECT_EQ(from_client(filter, "\r"), "\r");
    EXPECT_EQ(from_client(filter, std::string(1, '\0')), "");
    EXPECT_EQ(from_client(filter, "k"), "k");
}

TEST(TelnetFilter, RefusesWhatItDoesNotOffer)
{
    host::TelnetFilter filter;
    std::string answer;
    from_client(filter, bytes({255, 251, 31}), &answer);   // WILL NAWS
    EXPECT_EQ(answer, bytes({255, 254, 31}));               // DONT NAWS
}

// A flood of the same requests must not become a flood of answers; every
// real change of an offered option is still answered.
TEST(TelnetFilter, AnswersARepeatedRequestOnceAndEveryChangeOfAnOfferedOption)
{
    host::TelnetFilter filter;
    std::string wire;
    filter.start(wire);
    std::string answer, flood;
    for (int i = 0; i < 1000; ++i) flood += bytes({255, 251, 31, 255, 253, 24, 255, 251, 1, 255, 253, 3});
    from_client(filter, flood, &answer);   // WILL NAWS, DO TERMINAL-TYPE, WILL ECHO, DO SGA, over and over
    EXPECT_EQ(answer, bytes({255, 254, 31, 255, 252, 24, 255, 254, 1}));

    std::string toggles;
    for (int i = 0; i < 3; ++i) toggles += bytes({255, 252, 0, 255, 251, 0});   // WONT BINARY, WILL BINARY
    from_client(filter, toggles, &answer);
    // The first WONT answers our own DO of the start; each change after it is answered.
    std::string each_change = bytes({255, 253, 0});
    for (int i = 0; i < 2; ++i) each_change += bytes({255, 254, 0, 255, 253, 0});
    EXPECT_EQ(answer, each_change);
}

TEST(TelnetFilter, DoublesIacAndGuardsBareCrUntilBinaryIsAgreed)
{
    host::TelnetFilter filter;
    std::string wire;
    filter.start(wire);
    EXPECT_EQ(to_client(filter, bytes({'a', 255, 'b'})), bytes({'a', 255, 255, 'b'}));
    EXPECT_EQ(to_client(filter, "x\ry\r\n"), std::string("x\r\0y\r\n", 6));
    from_client(filter, bytes({255, 253, 0}));               // DO BINARY
    EXPECT_TRUE(filter.binary_out());
    EXPECT_EQ(to_client(filter, "x\ry"), "x\ry");
}

}  // namespace
