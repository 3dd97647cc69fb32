/*
 * Turns console key events into BIOS key words and feeds them to the PC's keyboard. The
 * constructor takes standard input only when it is a console that reaches no caller, and notes its
 * mode before resume changes it. read then empties the event queue through bios_key_word, while
 * suspend and resume switch between the two modes. Without a console input_ stays null, and these
 * three do nothing.
 */
#include "host/windows/console_keys.h"

#include "host/cp437.h"
#include "host/sysop/sysop_descriptors.h"
#include "pc/machine.h"

namespace host {
namespace {

bool is_modifier(WORD key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL || key == VK_NUMLOCK ||
           key == VK_SCROLL || key == VK_LWIN || key == VK_RWIN;
}

}  // namespace

std::optional<uint16_t> bios_key_word(const KEY_EVENT_RECORD& key)
{
    if (!key.bKeyDown || is_modifier(key.wVirtualKeyCode)) return std::nullopt;
    auto scan = static_cast<uint16_t>(key.wVirtualScanCode & 0xFF);
    bool alt = key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    bool ctrl = key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    bool shift = key.dwControlKeyState & SHIFT_PRESSED;
    if (key.wVirtualKeyCode >= VK_F1 && key.wVirtualKeyCode <= VK_F10) {
        uint16_t index = key.wVirtualKeyCode - VK_F1;
        // Each base starts a run of ten codes: Shift+F3 has index 2, so 0x54 + 2 gives the word
        // 0x5600. With several modifiers down, Alt goes before Ctrl and Ctrl before Shift.
        uint16_t base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
        return static_cast<uint16_t>((base + index) << 8);
    }
    if (key.wVirtualKeyCode == VK_F11 || key.wVirtualKeyCode == VK_F12) return static_cast<uint16_t>(scan << 8);
    // Alt with a letter or digit: the scan code alone, as the BIOS gives it.
    // AltGr (Ctrl and Alt) makes characters on European keyboards.
    if (alt && !ctrl) return static_cast<uint16_t>(scan << 8);
    // AltGr gets this far with both flags set: "@" on a German keyboard's Q key has scan code 0x10
    // and becomes 0x1040.
    wchar_t character = key.uChar.UnicodeChar;
    if (character == 0) return static_cast<uint16_t>(scan << 8);   // arrows, Home, End, Ins, Del, PgUp, PgDn
    std::optional<uint8_t> byte = character < 0x80 ? std::optional<uint8_t>(static_cast<uint8_t>(character))
                                                   : cp437_byte_of(static_cast<char32_t>(character));
    if (!byte) return std::nullopt;
    return static_cast<uint16_t>(scan << 8 | *byte);
}

ConsoleKeys::ConsoleKeys()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || input == nullptr || !GetConsoleMode(input, &mode) || reaches_a_caller(0)) return;
    input_ = input;
    mode_before_ = mode;
    resume();
}

void ConsoleKeys::suspend()
{
    if (input_ != nullptr) SetConsoleMode(input_, mode_before_);
}

void ConsoleKeys::resume()
{
    // Keys one by one, not echoed; Ctrl-C stays the console's event.
    if (input_ != nullptr) SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
}

ConsoleKeys::~ConsoleKeys() { suspend(); }

bool ConsoleKeys::read()
{
    bool any = false;
    DWORD waiting = 0;
    // The count is asked before every read because ReadConsoleInputW would block on an empty
    // queue. More than 32 waiting events take further rounds.
    while (input_ != nullptr && GetNumberOfConsoleInputEvents(input_, &waiting) && waiting > 0) {
        INPUT_RECORD records[32];
        DWORD got = 0;
        if (!ReadConsoleInputW(input_, records, 32, &got)) return any;
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType != KEY_EVENT) continue;
            std::optional<uint16_t> word = bios_key_word(records[i].Event.KeyEvent);
            // One record can stand for several presses of a held key, so the word is pushed once
            // for each; without a word the loop does not start.
            for (WORD n = 0; word && n < records[i].Event.KeyEvent.wRepeatCount; ++n) {
                pc::push_key(*word);
                any = true;
            }
        }
    }
    return any;
}

}  // namespace host
