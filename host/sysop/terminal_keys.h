// Keys from the sysop's terminal as the BIOS keyboard would give them: a key
// word with the scan code in the high byte and the character code in the low
// byte (0 for extended keys such as F1 or the arrows).
//
// The terminal library reads the terminal and turns the sequences its
// database knows (function keys, arrows, the editing block) into key codes;
// what it hands on as plain characters is decoded here: the escape prefix
// that terminals send for Alt, UTF-8 characters (turned back into code page
// 437), and sequences the database does not know, which are swallowed whole
// so that none of their bytes turns into a wrong key.
#ifndef TOLVARIN_HOST_SYSOP_TERMINAL_KEYS_H
#define TOLVARIN_HOST_SYSOP_TERMINAL_KEYS_H

#include <cstdint>
#include <cstddef>
#include <optional>
#include <vector>

#include "host/cp437.h"

namespace host {

// What the BIOS stores for Ctrl-Break: the host turns it into the PC's break.
constexpr uint16_t ctrl_break_key_word = 0x0000;

// A character as a key word (Ctrl-C gives the Ctrl-Break word); nothing for
// a character the PC keyboard cannot produce.
std::optional<uint16_t> key_word_of_character(char32_t character);
// Alt held with a character: Alt+letter, Alt+digit, Alt+'-' and Alt+'='.
std::optional<uint16_t> key_word_of_alt(char32_t character);
// A key code of the terminal library (KEY_F(1), KEY_UP, ...).
std::optional<uint16_t> key_word_of_key_code(int key_code);
// Alt held with a key code: Alt+F1 ... Alt+F10.
std::optional<uint16_t> key_word_of_alt_key_code(int key_code);

class KeyDecoder {
public:
    // One result of the terminal library's wide-character read: a key code
    // when `is_key_code`, else a character. Decoded key words are appended.
    void take(uint32_t value, bool is_key_code, std::vector<uint16_t>& out);
    // Nothing more is waiting: an escape with nothing after it was the
    // Escape key, and a sequence cut off here is dropped.
    void pause(std::vector<uint16_t>& out);
    // Bytes read from a terminal directly (line mode, without the terminal
    // library): UTF-8 is put together here, a byte that fits no character
    // is dropped, and the end of the bytes counts as a pause.
    void take_bytes(const uint8_t* bytes, size_t count, std::vector<uint16_t>& out);

private:
    enum class State { plain, after_escape, control_sequence, single_shift };
    State state_ = State::plain;
    Utf8Reader utf8_;
};

// Key words into the PC's keyboard; the Ctrl-Break word becomes the PC's
// break.
void push_key_words(const std::vector<uint16_t>& words);

}  // namespace host

#endif
