/*
 * Turns terminal input into the PC's key words and delivers them. KeyDecoder feeds characters and
 * key codes through a small state machine, which picks one of the key_word_of functions according
 * to whether an escape came just before. A lookup that finds no key adds nothing to the output.
 * The state outlives a single call of take, so pause has to follow the last waiting input, both to
 * release a lone Escape and to start the next batch in the plain state. The finished words go
 * through push_key_words, which separates the break from ordinary keys.
 */
#include "host/sysop/terminal_keys.h"

#include <map>

#include <curses.h>

#include "host/cp437.h"
#include "pc/machine.h"

namespace host {
namespace {

constexpr char32_t escape = 0x1B;

// The keys of a US keyboard row by row: scan code, then the character
// without and with shift.
struct KeyCap {
    uint8_t scan;
    char plain;
    char shifted;
};
constexpr KeyCap key_caps[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},
    {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'}, {0x13, 'r', 'R'}, {0x14, 't', 'T'},
    {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'}, {0x18, 'o', 'O'}, {0x19, 'p', 'P'},
    {0x1A, '[', '{'}, {0x1B, ']', '}'},
    {0x1E, 'a', 'A'}, {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'},
    {0x23, 'h', 'H'}, {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'},
    {0x27, ';', ':'}, {0x28, '\'', '"'}, {0x29, '`', '~'}, {0x2B, '\\', '|'},
    {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},
    {0x31, 'n', 'N'}, {0x32, 'm', 'M'},
    {0x33, ',', '<'}, {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
};

// Both characters of a key give the same scan code, so 'a' and 'A' are both 0x1E. Control
// characters and anything beyond ASCII are not in the table and give nothing.
std::optional<uint8_t> scan_code_of(char32_t character)
{
    for (const KeyCap& cap : key_caps) {
        if (character == static_cast<unsigned char>(cap.plain) || character == static_cast<unsigned char>(cap.shifted)) {
            return cap.scan;
        }
    }
    return std::nullopt;
}

uint16_t word(uint8_t scan, uint8_t character) { return static_cast<uint16_t>(scan << 8 | character); }

}  // namespace

std::optional<uint16_t> key_word_of_character(char32_t character)
{
    // These cases must come before the Ctrl+letter range, which also covers 0x08, 0x09, 0x0A and
    // 0x0D: Tab would otherwise become Ctrl+I, 0x1709 instead of 0x0F09.
    switch (character) {
    case 0x00: return 0x0300;          // Ctrl-@, an extended key on the PC
    case 0x03: return ctrl_break_key_word;
    case 0x08:
    case 0x7F: return 0x0E08;          // terminals send either for Backspace
    case 0x09: return 0x0F09;
    case 0x0A:
    case 0x0D: return 0x1C0D;          // Enter, whichever end of line the terminal sends
    case 0x1B: return 0x011B;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
    }
    if (character >= 0x01 && character <= 0x1A) {   // Ctrl+letter
        // 0x01 becomes 'a', scan code 0x1E, so the word is 0x1E01. The lookup can be dereferenced
        // unchecked because the table holds every letter.
        return word(*scan_code_of(character + 'a' - 1), static_cast<uint8_t>(character));
    }
    if (character < 0x80) {
        auto scan = scan_code_of(character);
        if (!scan) return std::nullopt;
        return word(*scan, static_cast<uint8_t>(character));
    }
    auto byte = cp437_byte_of(character);
    if (!byte) return std::nullopt;
    // No key of the table carries such a character, so the scan code is 0 and the code page 437
    // byte stands alone.
    return word(0, *byte);
}

std::optional<uint16_t> key_word_of_alt(char32_t character)
{
    // '1' gives 0x7800 and '9' gives 0x8000; '0' sits after '9' on the keyboard row, hence its own
    // case below.
    if (character >= '1' && character <= '9') return word(static_cast<uint8_t>(0x78 + character - '1'), 0);
    switch (character) {
    case '0': return 0x8100;
    case '-': return 0x8200;
    case '=': return 0x8300;
    default: break;
    }
    bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    if (!letter) return std::nullopt;
    return word(*scan_code_of(character), 0);
}

std::optional<uint16_t> key_word_of_key_code(int key_code)
{
    // F1 to F10 run from 0x3B to 0x44; F11 and F12 do not continue that run.
    if (key_code >= KEY_F(1) && key_code <= KEY_F(10)) return word(static_cast<uint8_t>(0x3B + key_code - KEY_F(1)), 0);
    switch (key_code) {
    case KEY_F(11): return 0x8500;
    case KEY_F(12): return 0x8600;
    case KEY_UP: return 0x4800;
    case KEY_DOWN: return 0x5000;
    case KEY_LEFT: return 0x4B00;
    case KEY_RIGHT: return 0x4D00;
    case KEY_HOME: return 0x4700;
    case KEY_END: return 0x4F00;
    case KEY_PPAGE: return 0x4900;
    case KEY_NPAGE: return 0x5100;
    case KEY_IC: return 0x5200;
    case KEY_DC: return 0x5300;
    case KEY_BTAB: return 0x0F00;
    case KEY_BACKSPACE: return 0x0E08;
    case KEY_ENTER: return 0x1C0D;
    default: return std::nullopt;
    }
}

std::optional<uint16_t> key_word_of_alt_key_code(int key_code)
{
    if (key_code >= KEY_F(1) && key_code <= KEY_F(10)) return word(static_cast<uint8_t>(0x68 + key_code - KEY_F(1)), 0);
    return std::nullopt;
}

void KeyDecoder::take(uint32_t value, bool is_key_code, std::vector<uint16_t>& out)
{
    auto emit = [&out](std::optional<uint16_t> key_word) {
        if (key_word) out.push_back(*key_word);
    };
    switch (state_) {
    case State::plain:
        if (is_key_code) emit(key_word_of_key_code(static_cast<int>(value)));
        else if (value == escape) state_ = State::after_escape;
        else emit(key_word_of_character(value));
        return;
    case State::after_escape:
        // Back to plain first: only the branches that expect more input set another state.
        state_ = State::plain;
        if (is_key_code) emit(key_word_of_alt_key_code(static_cast<int>(value)));
        else if (value == '[') state_ = State::control_sequence;
        else if (value == 'O') state_ = State::single_shift;
        else if (value == escape) {
            // The first escape stood alone; the second may still start something.
            out.push_back(0x011B);
            state_ = State::after_escape;
        } else emit(key_word_of_alt(value));
        return;
    case State::control_sequence:
        // Parameters and intermediates, then one final byte ends it.
        if (!is_key_code && value >= 0x20 && value <= 0x3F) return;
        state_ = State::plain;
        if (!is_key_code && value >= 0x40 && value <= 0x7E) return;
        // The state is already plain, so this call cannot recurse further. An escape that
        // interrupts a sequence thus begins a new one.
        take(value, is_key_code, out);   // not part of a sequence after all
        return;
    case State::single_shift:
        state_ = State::plain;
        if (!is_key_code && value >= 0x20 && value <= 0x7E) return;
        take(value, is_key_code, out);
        return;
    }
}

void KeyDecoder::pause(std::vector<uint16_t>& out)
{
    // Only an escape with nothing after it counts as a key: ESC followed by '[' or 'O' and then a
    // pause gives nothing.
    if (state_ == State::after_escape) out.push_back(0x011B);
    state_ = State::plain;
}

void KeyDecoder::take_bytes(const uint8_t* bytes, size_t count, std::vector<uint16_t>& out)
{
    std::u32string characters;
    for (size_t i = 0; i < count; ++i) utf8_.take(bytes[i], characters);
    for (char32_t character : characters) {
        if (character != replacement_character) take(character, false, out);
    }
    utf8_ = Utf8Reader{};   // a character cut short is dropped
    pause(out);
}

void push_key_words(const std::vector<uint16_t>& words)
{
    for (uint16_t word : words) {
        // The break word is 0x0000 and must not enter the keyboard as a key; Ctrl-@ has the word
        // 0x0300, so the two stay distinct.
        if (word == ctrl_break_key_word) pc::post_ctrl_break();
        else pc::push_key(word);
    }
}

}  // namespace host
