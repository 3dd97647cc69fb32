// What the sysop types at the terminal, as the door's PC keyboard sees it:
// the bytes a terminal sends, through the terminal library and the key
// decoder, into BIOS key words read back with INT 16h.
#include <gtest/gtest.h>

#include "host/terminal_keys.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/pipe_terminal.h"

namespace {

using Words = std::vector<uint16_t>;

// One input and the key words it must give. The bytes are typed as one piece, and an empty
// expected list means that they must produce no key at all.
struct KeyCase {
    const char* what;
    std::string bytes;
    Words expected;
};

// Key words as text, so that a failed comparison prints them as readable hex: {0x0231, 0x0635}
// becomes "0231 0635 ", and an empty list the empty string.
std::string hex(const Words& words)
{
    std::string text;
    char buffer[8];
    for (uint16_t word : words) {
        // Four digits, a blank and the closing NUL take 6 of the 8 bytes; a 16-bit word never
        // needs more digits.
        std::snprintf(buffer, sizeof buffer, "%04X ", word);
        text += buffer;
    }
    return text;
}

// Runs the cases in order on one terminal, so whatever a case leaves behind in the decoding shows
// up in the next one. A mismatch is reported with the case's label and the remaining cases still
// run.
void expect_keys(PipeTerminal& terminal, const std::vector<KeyCase>& cases)
{
    for (const KeyCase& c : cases) {
        terminal.type(c.bytes);
        Words got = PipeTerminal::key_words();
        EXPECT_EQ(hex(got), hex(c.expected)) << c.what;
    }
}

TEST(TerminalKeys, PlainKeysCarryACharacterAndTheirScanCode)
{
    PipeTerminal terminal;
    // The high byte is the scan code, the low byte the character: 0x1E61 is scan code 1E with 'a'
    // (61), and 'A' keeps the 1E with 41.
    expect_keys(terminal, {
        {"a", "a", {0x1E61}},
        {"A", "A", {0x1E41}},
        {"e", "e", {0x1265}},
        {"digits", "150", {0x0231, 0x0635, 0x0B30}},
        {"blank", " ", {0x3920}},
        {"punctuation", ";?", {0x273B, 0x353F}},
        {"Enter as CR", "\r", {0x1C0D}},
        {"Enter as LF", "\n", {0x1C0D}},
        {"Backspace as DEL", "\x7F", {0x0E08}},
        {"Backspace as BS", "\b", {0x0E08}},
        {"Tab", "\t", {0x0F09}},
        {"Ctrl-K", "\x0B", {0x250B}},
        {"Ctrl-S", "\x13", {0x1F13}},
        {"Escape alone", "\x1B", {0x011B}},
        {"two escapes", "\x1B\x1B", {0x011B, 0x011B}},
    });
}

TEST(TerminalKeys, UmlautsTypedInUtf8BecomeCodePage437)
{
    PipeTerminal terminal;
    // These characters carry scan code 0 and their code page 437 byte: C3 A4 becomes 0x0084. The
    // plain letters of the word before them keep their scan codes.
    expect_keys(terminal, {
        {"\xC3\xA4", "\xC3\xA4", {0x0084}},
        {"\xC3\xB6", "\xC3\xB6", {0x0094}},
        {"\xC3\xBC", "\xC3\xBC", {0x0081}},
        {"\xC3\x84", "\xC3\x84", {0x008E}},
        {"\xC3\x96", "\xC3\x96", {0x0099}},
        {"\xC3\x9C", "\xC3\x9C", {0x009A}},
        {"\xC3\x9F", "\xC3\x9F", {0x00E1}},
        {"a word", "Gr\xC3\xBC\xC3\x9F", {0x2247, 0x1372, 0x0081, 0x00E1}},
    });
}

TEST(TerminalKeys, FunctionAndCursorKeysFromTheTerminalsDescription)
{
    PipeTerminal terminal;
    // The sequences are looked up by capability name, not spelled out, so the test follows the
    // description of the terminal in use.
    auto key = PipeTerminal::sequence;
    // The character byte is 0 for these keys. The last case checks that a sequence takes neither
    // of the letters beside it.
    expect_keys(terminal, {
        {"F1", key("kf1"), {0x3B00}},
        {"F5", key("kf5"), {0x3F00}},
        {"F7", key("kf7"), {0x4100}},
        {"F8", key("kf8"), {0x4200}},
        {"F10", key("kf10"), {0x4400}},
        {"up", key("kcuu1"), {0x4800}},
        {"down", key("kcud1"), {0x5000}},
        {"left", key("kcub1"), {0x4B00}},
        {"right", key("kcuf1"), {0x4D00}},
        {"Home", key("khome"), {0x4700}},
        {"End", key("kend"), {0x4F00}},
        {"PgUp", key("kpp"), {0x4900}},
        {"PgDn", key("knp"), {0x5100}},
        {"Ins", key("kich1"), {0x5200}},
        {"Del", key("kdch1"), {0x5300}},
        {"F8 between letters", "a" + key("kf8") + "b", {0x1E61, 0x4200, 0x3062}},
    });
}

TEST(TerminalKeys, AltWithTheEscapePrefixGivesThePcsAltKeys)
{
    PipeTerminal terminal;
    // Alt keys have character 0 too, and Shift makes no difference. Of two escapes before a
    // letter, the first is a key and the second the prefix. Some literals are split because a hex
    // escape would take a following a, 1 or 0 as another digit.
    expect_keys(terminal, {
        {"Alt-H", "\x1Bh", {0x2300}},
        {"Alt-Shift-H", "\x1BH", {0x2300}},
        {"Alt-N", "\x1Bn", {0x3100}},
        {"Alt-X", "\x1Bx", {0x2D00}},
        {"Alt-A", "\x1B" "a", {0x1E00}},
        {"Alt-M", "\x1Bm", {0x3200}},
        {"Alt-1", "\x1B" "1", {0x7800}},
        {"Alt-0", "\x1B" "0", {0x8100}},
        {"Alt-F1", "\x1B" + PipeTerminal::sequence("kf1"), {0x6800}},
        {"Escape, then Alt-H", "\x1B\x1Bh", {0x011B, 0x2300}},
        {"Alt-H twice", "\x1Bh\x1Bh", {0x2300, 0x2300}},
    });
}

TEST(TerminalKeys, WhatThePcKeyboardCannotProduceIsIgnoredWhole)
{
    PipeTerminal terminal;
    // The last two cases belong together in this order: the cut-off sequence gives nothing, and
    // the Enter typed next must arrive as itself, not as the end of that sequence.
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

// Kept outside the test because the handler is a plain function and can capture nothing.
int breaks = 0;
void count_break(Registers&) { ++breaks; }

TEST(TerminalKeys, CtrlCIsTheCtrlBreakOfThePcNotAKey)
{
    PipeTerminal terminal;
    set_vector(0x23, count_break, InterruptKind::SOFTWARE);
    terminal.type("\x03");
    // This read has to come before the count is checked.
    EXPECT_TRUE(PipeTerminal::key_words().empty());   // entering the PC also delivers the break
    EXPECT_EQ(breaks, 1);
    // A following key arrives normally, and the one Ctrl-C is not counted again.
    terminal.type("x");
    EXPECT_EQ(PipeTerminal::key_words(), Words{0x2D78});
    EXPECT_EQ(breaks, 1);
}

}  // namespace

namespace {

// Line mode reads the terminal's bytes itself: the same keys, or none.
struct DirectKeyCase {
    // Googletest allows only letters, digits and underscores in the name of a parameterised test,
    // hence no blanks here.
    const char* name;
    std::string bytes;
    Words expected;
};

class KeysReadDirectly : public ::testing::TestWithParam<DirectKeyCase> {};

TEST_P(KeysReadDirectly, BytesReadDirectlyGiveTheSameKeysOrNone)
{
    const DirectKeyCase& c = GetParam();
    host::KeyDecoder decoder;
    Words got;
    // The whole input goes in with one call to a fresh decoder, so a lone ESC at its end must come
    // out as the Escape key without any later input.
    decoder.take_bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), got);
    EXPECT_EQ(hex(got), hex(c.expected));
}

// Without the terminal library, function and cursor sequences are dropped whole: of ESC [15~x only
// the x remains. Broken UTF-8 loses just its bad bytes, so C3 followed by ( still gives 0x0A28.
// Ctrl-C appears here as a word of its own among the keys.
INSTANTIATE_TEST_SUITE_P(
    LineMode, KeysReadDirectly,
    ::testing::Values(DirectKeyCase{"a_line", "E\n", {0x1245, 0x1C0D}},
                      DirectKeyCase{"umlauts_in_utf8", "Gr\xC3\xBC\xC3\x9F", {0x2247, 0x1372, 0x0081, 0x00E1}},
                      DirectKeyCase{"alt_h", "\x1Bh", {0x2300}},
                      DirectKeyCase{"escape_alone", "\x1B", {0x011B}},
                      DirectKeyCase{"a_function_keys_sequence", "\x1B[15~x", {0x2D78}},
                      DirectKeyCase{"a_cursor_keys_sequence", "\x1BOA", {}},
                      DirectKeyCase{"a_character_cut_short", "\xC3(", {0x0A28}},
                      DirectKeyCase{"bytes_that_are_no_utf8", "\xFF\xFE" "a", {0x1E61}},
                      DirectKeyCase{"euro_sign_not_in_code_page_437", "\xE2\x82\xAC", {}},
                      DirectKeyCase{"ctrl_c", "\x03", {host::ctrl_break_key_word}}),
    CaseName());

}  // namespace
