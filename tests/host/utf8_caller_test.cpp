// A UTF-8 caller's line: code page 437 out as UTF-8, UTF-8 in as the code
// page's bytes, "?" where it has none.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/lines/utf8_caller.h"
#include "support/case_name.h"

namespace {

std::string to_caller(const std::string& door_bytes)
{
    std::string wire;
    host::Utf8Caller().to_caller(reinterpret_cast<const uint8_t*>(door_bytes.data()), door_bytes.size(), wire);
    return wire;
}

// Each piece is one read off the line, so a character may come in halves.
std::string from_caller(const std::vector<std::string>& reads)
{
    host::Utf8Caller caller;
    std::string door_bytes;
    for (const std::string& bytes : reads)
        caller.from_caller(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), door_bytes);
    return door_bytes;
}

struct Outgoing {
    const char* name;
    std::string door_bytes;
    std::string wire;
};

void PrintTo(const Outgoing& c, std::ostream* out) { *out << c.name; }

class Utf8CallerOut : public ::testing::TestWithParam<Outgoing> {};

TEST_P(Utf8CallerOut, GetsCodePage437AsUtf8)
{
    EXPECT_EQ(to_caller(GetParam().door_bytes), GetParam().wire);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8CallerOut,
    ::testing::Values(
        Outgoing{"box_corner_and_rule", "\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
        Outgoing{"umlauts", "s\x84uberlich \x81\x94\x8E\x99\x9A\xE1", "s\xC3\xA4uberlich \xC3\xBC\xC3\xB6\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F"},
        Outgoing{"shades_and_blocks", "\xB0\xB1\xB2\xDB", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88"},
        // 0xFF is a character of the code page, never telnet's IAC on the wire.
        Outgoing{"last_byte", "\xFF", "\xC2\xA0"},
        // Line ends, escape sequences, the bell and backspace stay controls.
        Outgoing{"controls_pass", "\r\n\x1B[1;33m\a\b \b\f", "\r\n\x1B[1;33m\a\b \b\f"}),
    CaseName());

struct Incoming {
    const char* name;
    std::vector<std::string> reads;
    std::string door_bytes;
};

void PrintTo(const Incoming& c, std::ostream* out) { *out << c.name; }

class Utf8CallerIn : public ::testing::TestWithParam<Incoming> {};

TEST_P(Utf8CallerIn, TypesTheBytesTheDoorExpects)
{
    EXPECT_EQ(from_caller(GetParam().reads), GetParam().door_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8CallerIn,
    ::testing::Values(
        Incoming{"ascii", {"E\r"}, "E\r"},
        Incoming{"umlauts", {"\xC3\xBC\xC3\x84\xC3\x9F"}, "\x81\x8E\xE1"},
        Incoming{"split_between_reads", {"Gr\xC3", "\xBC\xC3", "\x9F"}, "Gr\x81\xE1"},
        Incoming{"box_character", {"\xE2\x95\x94"}, "\xC9"},
        // Characters the code page lacks: the euro sign, an emoji, a Polish l.
        Incoming{"no_code_page_form", {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xC5\x82"}, "? ? ?"},
        // A stray continuation byte, and a character cut short by a new one.
        Incoming{"broken_sequences", {"a\xBC" "b\xC3" "c"}, "a?b?c"},
        Incoming{"escape_sequence_passes", {"\x1B[A"}, "\x1B[A"}),
    CaseName());

// Forms no UTF-8 encoder writes: a longer form of a character that has a
// shorter one, a surrogate, a value past U+10FFFF. None may reach the door as
// the character it would spell (a key, Enter, a digit of a menu choice);
// each byte from the one that makes the form invalid on is a "?" of its own,
// the form's start too. The characters at the edges of the valid ranges,
// which the code page lacks, are one "?" each.
INSTANTIATE_TEST_SUITE_P(
    InvalidForms, Utf8CallerIn,
    ::testing::Values(
        Incoming{"overlong_h", {"a\xC1\x88z"}, "a??z"},
        Incoming{"overlong_cr_two_bytes", {"a\xC0\x8Dz"}, "a??z"},
        Incoming{"overlong_cr_three_bytes", {"a\xE0\x80\x8Dz"}, "a???z"},
        Incoming{"overlong_digit_three_bytes", {"a\xE0\x80\xB1z"}, "a???z"},
        Incoming{"overlong_digit_four_bytes", {"a\xF0\x80\x80\xB1z"}, "a????z"},
        Incoming{"overlong_split_between_reads", {"\xE0", "\x80", "\x8D", "E"}, "???E"},
        Incoming{"overlong_u_umlaut", {"\xE0\x83\xBC"}, "???"},
        Incoming{"high_surrogate", {"\xED\xA0\x80"}, "???"},
        Incoming{"low_surrogate", {"\xED\xBF\xBF"}, "???"},
        Incoming{"past_u10ffff", {"\xF4\x90\x80\x80"}, "????"},
        Incoming{"lead_f5", {"\xF5\x80\x80\x80"}, "????"},
        Incoming{"lead_ff", {"\xFF" "1"}, "?1"},
        Incoming{"edges_that_are_valid", {"\xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"},
                 "? ? ? ? ? ?"},
        Incoming{"lowest_with_a_code_page_form", {"\xC2\xA0"}, "\xFF"}),
    CaseName());

}  // namespace
