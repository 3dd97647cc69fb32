// The telnet layer between a socket and the door.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// A subnegotiation of any length is dropped whole, however the reads cut
// it: none of its bytes (letters, digits, CRs, escaped 0xFFs) may reach the
// door as keys, and what follows its IAC SE is the caller's again.
struct SubnegotiationCase {
    const char* name;
    size_t payload;   // bytes between IAC SB option and IAC SE, an IAC IAC pair one byte
};

void PrintTo(const SubnegotiationCase& c, std::ostream* out) { *out << c.name; }

class TelnetFilterSubnegotiation : public ::testing::TestWithParam<SubnegotiationCase> {};

TEST_P(TelnetFilterSubnegotiation, IsDroppedWholeWhateverItsLength)
{
    std::string payload;
    for (size_t at = 0; at < GetParam().payload; ++at) {
        if (at % 500 == 499) payload += bytes({255, 255});
        else payload += "E1\rH"[at % 4];
    }
    std::string wire = "A" + bytes({255, 250, 24}) + payload + bytes({255, 240}) + "H\r";
    for (size_t read : {wire.size(), size_t{4096}, size_t{1}}) {
        SCOPED_TRACE("reads of " + std::to_string(read));
        host::TelnetFilter filter;
        std::string data;
        for (size_t at = 0; at < wire.size(); at += read) data += from_client(filter, wire.substr(at, read));
        EXPECT_EQ(data, "AH\r");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TelnetFilterSubnegotiation,
    ::testing::Values(SubnegotiationCase{"short", 40}, SubnegotiationCase{"at_16_kib", 16384},
                      SubnegotiationCase{"just_past_16_kib", 16390}, SubnegotiationCase{"bytes_17000", 17000},
                      SubnegotiationCase{"bytes_20000", 20000}, SubnegotiationCase{"one_mib", 1 << 20}),
    CaseName());

// A subnegotiation cut short by another command ends there, as the protocol
// has it: the command counts, and the caller's bytes after it are data.
TEST(TelnetFilter, ASubnegotiationCutShortByACommandEndsThere)
{
    for (size_t payload : {size_t{10}, size_t{20000}}) {
        SCOPED_TRACE(payload);
        host::TelnetFilter filter;
        std::string answer;
        std::string wire = bytes({255, 250, 24}) + std::string(payload, 'x') + bytes({255, 251, 31}) + "E\r";
        EXPECT_EQ(from_client(filter, wire, &answer), "E\r");
        EXPECT_EQ(answer, bytes({255, 254, 31}));   // WILL NAWS refused
        // And one begun afresh by IAC SB is a subnegotiation of its own.
        wire = bytes({255, 250, 24}) + std::string(payload, 'x') + bytes({255, 250, 31}) + "zz" + bytes({255, 240}) + "1";
        EXPECT_EQ(from_client(filter, wire), "1");
    }
}

// Nor does one the door does not use switch anything on: after COMPRESS2
// the caller's bytes are still the caller's plain bytes.
TEST(TelnetFilter, ASubnegotiationChangesNothingOfWhatFollows)
{
    host::TelnetFilter filter;
    EXPECT_EQ(from_client(filter, bytes({255, 250, 86, 255, 240}) + "E\r"), "E\r");
    EXPECT_EQ(from_client(filter, "1\r"), "1\r");
}

TEST(TelnetFilter, LineEndSplitAcrossReadsIsStillOneCr)
{
    host::TelnetFilter filter;
    EXPECT_EQ(from_client(filter, "\r"), "\r");
    EXPECT_EQ(from_client(filter, std::string(1, '\0')), "");
    EXPECT_EQ(from_client(filter, "k"), "k");
}

TEST(TelnetFilter, CommandsSplitAcrossReadsStillCount)
{
    host::TelnetFilter filter;
    std::string wire = "a" + bytes({255, 255}) + "b" + bytes({255, 251, 31}) + "c" + bytes({255, 241}) + "d";
    std::string data, answers, answer;
    for (char byte : wire) {
        data += from_client(filter, std::string(1, byte), &answer);
        answers += answer;
    }
    EXPECT_EQ(data, "a" + bytes({255}) + "bcd");
    EXPECT_EQ(answers, bytes({255, 254, 31}));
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

// The door's bytes go out in runs, cut at each CR: a CR at the end of one
// piece still gets its NUL (or keeps its LF) from the next, and each 0xFF
// is doubled wherever it falls.
struct WireCase {
    const char* name;
    std::vector<std::string> pieces;   // handed to to_wire one after another
    std::string wire;
};

class TelnetFilterToWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(TelnetFilterToWire, GuardsEveryBareCrAndDoublesEveryIac)
{
    const WireCase& c = GetParam();
    host::TelnetFilter filter;
    std::string start;
    filter.start(start);
    std::string wire;
    for (const std::string& piece : c.pieces) wire += to_client(filter, piece);
    EXPECT_EQ(wire, c.wire);
}

INSTANTIATE_TEST_SUITE_P(
    ToTheClient, TelnetFilterToWire,
    ::testing::Values(WireCase{"cr_ends_a_piece_next_is_text", {"ab\r", "cd"}, std::string("ab\r\0cd", 6)},
                      WireCase{"cr_ends_a_piece_next_is_lf", {"ab\r", "\ncd"}, "ab\r\ncd"},
                      WireCase{"cr_cr_lf", {"\r\r\n"}, std::string("\r\0\r\n", 4)},
                      WireCase{"cr_then_iac", {"\r" + bytes({255})}, std::string("\r\0", 2) + bytes({255, 255})},
                      WireCase{"iac_then_cr_at_the_end", {bytes({255}) + "\r", "x"},
                               bytes({255, 255}) + std::string("\r\0x", 3)},
                      WireCase{"cr_alone_in_each_piece", {"\r", "\r", "\r"}, std::string("\r\0\r\0\r", 5)},
                      WireCase{"many_runs", {"a\rb\rc" + bytes({255}) + "d\r\ne"},
                               std::string("a\r\0b\r\0c", 7) + bytes({255, 255}) + "d\r\ne"},
                      // As a UART hands them over.
                      WireCase{"one_byte_at_a_time", {"a", "\r", "b", "\r", "\n", bytes({255}), "c", "\n"},
                               std::string("a\r\0b\r\n", 6) + bytes({255, 255}) + "c\n"}),
    CaseName());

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
    // Binary still doubles every IAC, next to each other or after a CR.
    EXPECT_EQ(to_client(filter, bytes({255, 255, '\r', 255})), bytes({255, 255, 255, 255, '\r', 255, 255}));
}

}  // namespace
