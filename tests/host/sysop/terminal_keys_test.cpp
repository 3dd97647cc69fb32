// What the sysop types at the terminal, as the door's PC keyboard sees it:
// the bytes a terminal sends, through the terminal library and the key
// decoder, into BIOS key words read back with INT 16h.
#include <gtest/gtest.h>

#include "host/sysop/terminal_keys.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/pipe_terminal.h"

namespace {

using Words = std::vector<uint16_t>;

// What is typed and the BIOS key words it must become, each with the scan code in the high byte
// and the character in the low one: a is 0x1E61. The case keeps the name of a described key rather
// than its bytes, which are looked up once a terminal is open.
struct KeyCase {
    const char* name;
    std::string bytes;
    Words expected;
    const char* capability = nullptr;   // a key from the terminal's description, typed after `bytes`
    std::string after = "";             // typed after that key
};

// Writes each word as four digits and a blank, so that a failed comparison shows readable key
// words; no keys give an empty text. The blank and the closing zero make six characters, which fit
// the buffer.
std::string hex(const Words& words)
{
    std::string text;
    char buffer[8];
    for (uint16_t word : words) {
        std::snprintf(buffer, sizeof buffer, "%04X ", word);
        text += buffer;
    }
    return text;
}

// Types the cases in order on the one terminal it is given, so whatever a case leaves undecoded
// meets the next one. Only the bytes of a case are typed here; its capability and the text after
// it are not used.
void expect_keys(PipeTerminal& terminal, const std::vector<KeyCase>& cases)
{
    for (const KeyCase& c : cases) {
        terminal.type(c.bytes);
        Words got = PipeTerminal::key_words();
        EXPECT_EQ(hex(got), hex(c.expected)) << c.name;
    }
}

// Each case typed on a terminal of its own.
class TypedKeys : public ::testing::TestWithParam<KeyCase> {
protected:
    void expect_typed()
    {
        const KeyCase& c = GetParam();
        PipeTerminal terminal;
        std::string bytes = c.bytes;
        // The text in after is typed only together with a described key; a case without one sends
        // just its bytes.
        if (c.capability != nullptr) bytes += PipeTerminal::sequence(c.capability) + c.after;
        // Everything goes in with one call, because an escape with a letter right behind it means
        // Alt, while an escape with nothing behind it is the Escape key.
        terminal.type(bytes);
        EXPECT_EQ(hex(PipeTerminal::key_words()), hex(c.expected));
    }
};

class TerminalKeysPlain : public TypedKeys {};

TEST_P(TerminalKeysPlain, PlainKeysCarryACharacterAndTheirScanCode) { expect_typed(); }

// Terminals differ in what Enter and Backspace send, so CR and LF both give 0x1C0D, and DEL and BS
// both give 0x0E08. A control character keeps the scan code of its letter: Ctrl-K is 0x0B with the
// 0x25 of K.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalKeysPlain,
                         ::testing::Values(KeyCase{"lower_a", "a", {0x1E61}},
                                           KeyCase{"capital_a", "A", {0x1E41}},
                                           KeyCase{"e", "e", {0x1265}},
                                           KeyCase{"digits", "150", {0x0231, 0x0635, 0x0B30}},
                                           KeyCase{"blank", " ", {0x3920}},
                                           KeyCase{"punctuation", ";?", {0x273B, 0x353F}},
                                           KeyCase{"enter_as_cr", "\r", {0x1C0D}},
                                           KeyCase{"enter_as_lf", "\n", {0x1C0D}},
                                           KeyCase{"backspace_as_del", "\x7F", {0x0E08}},
                                           KeyCase{"backspace_as_bs", "\b", {0x0E08}},
                                           KeyCase{"tab", "\t", {0x0F09}},
                                           KeyCase{"ctrl_k", "\x0B", {0x250B}},
                                           KeyCase{"ctrl_s", "\x13", {0x1F13}},
                                           KeyCase{"escape_alone", "\x1B", {0x011B}},
                                           KeyCase{"two_escapes", "\x1B\x1B", {0x011B, 0x011B}}),
                         CaseName());

class TerminalKeysUmlauts : public TypedKeys {};

TEST_P(TerminalKeysUmlauts, UmlautsTypedInUtf8BecomeCodePage437) { expect_typed(); }

// Each umlaut takes two bytes but must give one word: C3 A4 is U+00E4, which is 0x84 in code page
// 437. The scan code is 0, as no key is claimed for it; in the word, G and r still carry theirs.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalKeysUmlauts,
                         ::testing::Values(KeyCase{"a_umlaut", "\xC3\xA4", {0x0084}},
                                           KeyCase{"o_umlaut", "\xC3\xB6", {0x0094}},
                                           KeyCase{"u_umlaut", "\xC3\xBC", {0x0081}},
                                           KeyCase{"capital_a_umlaut", "\xC3\x84", {0x008E}},
                                           KeyCase{"capital_o_umlaut", "\xC3\x96", {0x0099}},
                                           KeyCase{"capital_u_umlaut", "\xC3\x9C", {0x009A}},
                                           KeyCase{"sharp_s", "\xC3\x9F", {0x00E1}},
                                           KeyCase{"a_word", "Gr\xC3\xBC\xC3\x9F", {0x2247, 0x1372, 0x0081, 0x00E1}}),
                         CaseName());

class TerminalKeysDescribed : public TypedKeys {};

TEST_P(TerminalKeysDescribed, FunctionAndCursorKeysFromTheTerminalsDescription) { expect_typed(); }

// These keys have no character, so the low byte is 0 and the scan code alone tells them apart,
// from 0x3B00 for F1 to 0x4400 for F10. The last case puts F8 between two letters to show that its
// sequence neither swallows a neighbour nor leaks bytes as characters.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalKeysDescribed,
                         ::testing::Values(KeyCase{"f1", "", {0x3B00}, "kf1"},
                                           KeyCase{"f5", "", {0x3F00}, "kf5"},
                                           KeyCase{"f7", "", {0x4100}, "kf7"},
                                           KeyCase{"f8", "", {0x4200}, "kf8"},
                                           KeyCase{"f10", "", {0x4400}, "kf10"},
                                           KeyCase{"up", "", {0x4800}, "kcuu1"},
                                           KeyCase{"down", "", {0x5000}, "kcud1"},
                                           KeyCase{"left", "", {0x4B00}, "kcub1"},
                                           KeyCase{"right", "", {0x4D00}, "kcuf1"},
                                           KeyCase{"home", "", {0x4700}, "khome"},
                                           KeyCase{"end", "", {0x4F00}, "kend"},
                                           KeyCase{"page_up", "", {0x4900}, "kpp"},
                                           KeyCase{"page_down", "", {0x5100}, "knp"},
                                           KeyCase{"insert", "", {0x5200}, "kich1"},
                                           KeyCase{"delete", "", {0x5300}, "kdch1"},
                                           KeyCase{"f8_between_letters", "a", {0x1E61, 0x4200, 0x3062}, "kf8", "b"}),
                         CaseName());

class TerminalKeysAlt : public TypedKeys {};

TEST_P(TerminalKeysAlt, AltWithTheEscapePrefixGivesThePcsAltKeys) { expect_typed(); }

// Alt with a letter gives the letter's scan code and no character, whether shifted or not: H is
// 0x2300 both times. The digits have codes of their own, 0x7800 for 1 up to 0x8100 for 0. After
// two escapes only the second is the prefix, so the first comes out as Escape. Literals such as
// the one for Alt-A are split because a and the digits would otherwise be read as part of the
// hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalKeysAlt,
                         ::testing::Values(KeyCase{"alt_h", "\x1Bh", {0x2300}},
                                           KeyCase{"alt_shift_h", "\x1BH", {0x2300}},
                                           KeyCase{"alt_n", "\x1Bn", {0x3100}},
                                           KeyCase{"alt_x", "\x1Bx", {0x2D00}},
                                           KeyCase{"alt_a", "\x1B" "a", {0x1E00}},
                                           KeyCase{"alt_m", "\x1Bm", {0x3200}},
                                           KeyCase{"alt_1", "\x1B" "1", {0x7800}},
                                           KeyCase{"alt_0", "\x1B" "0", {0x8100}},
                                           KeyCase{"alt_f1", "\x1B", {0x6800}, "kf1"},
                                           KeyCase{"escape_then_alt_h", "\x1B\x1Bh", {0x011B, 0x2300}},
                                           KeyCase{"alt_h_twice", "\x1Bh\x1Bh", {0x2300, 0x2300}}),
                         CaseName());

// One terminal throughout: a cut-off sequence must not swallow the Enter
// typed after it.
TEST(TerminalKeys, WhatThePcKeyboardCannotProduceIsIgnoredWhole)
{
    PipeTerminal terminal;
    // An unknown sequence has to be consumed up to its final byte: if it were dropped halfway, the
    // rest would reach the door as typed characters. So of the bytes ending in ~x only the x may
    // come out. The order of the last two cases matters, since the Enter must follow the
    // unfinished sequence.
    expect_keys(terminal, {
        {"unknown control sequence", "\x1B[99~", {}},
        {"unknown sequence with parameters", "\x1B[1;7Q", {}},
        {"unknown sequence, then a letter", "\x1B[200~x", {0x2D78}},
        {"unknown single shift", "\x1BOz", {}},
        {"shifted F1 (a key the PC door has no use for)", PipeTerminal::sequence("kf13"), {}},
        {"Alt with punctuation", "\x1B!", {}},
        {"euro sign, not in code page 437", "\xE2\x82\xAC", {}},
        {"Alt with an umlaut", "\x1B\xC3\xA4", {}},
        {"a sequence cut off, then Enter", "\x1B[12", {}},
        {"Enter after the cut-off sequence", "\r", {0x1C0D}},
    });
}

// The handler is a plain function with no object to count in, so the counter is global. It is not
// reset, and the test below counts from its starting value of 0.
int breaks = 0;
void count_break(Registers&) { ++breaks; }

TEST(TerminalKeys, CtrlCIsTheCtrlBreakOfThePcNotAKey)
{
    PipeTerminal terminal;
    // INT 23h is what DOS calls on Ctrl-C. The handler has to be in place before the key is typed.
    set_vector(0x23, count_break, InterruptKind::SOFTWARE);
    terminal.type("\x03");
    EXPECT_TRUE(PipeTerminal::key_words().empty());   // entering the PC also delivers the break
    // Checked only after the key words were read, since that read is what lets the break through.
    EXPECT_EQ(breaks, 1);
    terminal.type("x");
    EXPECT_EQ(PipeTerminal::key_words(), Words{0x2D78});
    // The count stays at 1, so the break was delivered once and is not raised again by the next
    // key.
    EXPECT_EQ(breaks, 1);
}

}  // namespace

namespace {

// Line mode reads the terminal's bytes itself: the same keys, or none.
class KeysReadDirectly : public ::testing::TestWithParam<KeyCase> {};

// Feeds the bytes straight to a fresh decoder, with no PC and no terminal library in between, and
// takes the words from the list it fills.
TEST_P(KeysReadDirectly, BytesReadDirectlyGiveTheSameKeysOrNone)
{
    const KeyCase& c = GetParam();
    host::KeyDecoder decoder;
    Words got;
    // All bytes arrive in one call and the result is read at once, so an escape at the end of the
    // bytes has to be decided as the Escape key within that call.
    decoder.take_bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), got);
    EXPECT_EQ(hex(got), hex(c.expected));
}

// Function and cursor keys are the ones lost here: the sequence before the x gives nothing, where
// the terminal library would have named a key. Broken UTF-8 costs only the bad bytes: after C3 the
// bracket is still taken as 0x0A28, and FF FE leaves the a untouched. Ctrl-C comes back as a
// special word in the list, so the code that reads the words has to pick it out and must not hand
// it on as a key.
INSTANTIATE_TEST_SUITE_P(
    LineMode, KeysReadDirectly,
    ::testing::Values(KeyCase{"a_line", "E\n", {0x1245, 0x1C0D}},
                      KeyCase{"umlauts_in_utf8", "Gr\xC3\xBC\xC3\x9F", {0x2247, 0x1372, 0x0081, 0x00E1}},
                      KeyCase{"alt_h", "\x1Bh", {0x2300}},
                      KeyCase{"escape_alone", "\x1B", {0x011B}},
                      KeyCase{"a_function_keys_sequence", "\x1B[15~x", {0x2D78}},
                      KeyCase{"a_cursor_keys_sequence", "\x1BOA", {}},
                      KeyCase{"a_character_cut_short", "\xC3(", {0x0A28}},
                      KeyCase{"bytes_that_are_no_utf8", "\xFF\xFE" "a", {0x1E61}},
                      KeyCase{"euro_sign_not_in_code_page_437", "\xE2\x82\xAC", {}},
                      KeyCase{"ctrl_c", "\x03", {host::ctrl_break_key_word}}),
    CaseName());

}  // namespace
