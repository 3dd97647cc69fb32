// The sysop's keys from the Windows console, as the BIOS gives them: a key
// word of the PC's scan code (Windows keeps it) and the character in code
// page 437, with the scan codes the BIOS has for F-keys under Shift, Ctrl
// and Alt, and Alt combinations without a character. Ctrl-C and
// Ctrl-Break stay console control events (control_events.h).
#ifndef TOLVARIN_HOST_WINDOWS_CONSOLE_KEYS_H
#define TOLVARIN_HOST_WINDOWS_CONSOLE_KEYS_H

#include <cstdint>
#include <optional>
#include <windows.h>

namespace host {

// The key word of a key going down, or nothing (a key let go, a modifier
// alone, a character code page 437 does not have).
std::optional<uint16_t> bios_key_word(const KEY_EVENT_RECORD& key);

class ConsoleKeys {
public:
    // Reads standard input's console when it is one and no caller's; its
    // mode is set for single keys and put back at the end.
    ConsoleKeys();
    ~ConsoleKeys();
    ConsoleKeys(const ConsoleKeys&) = delete;
    ConsoleKeys& operator=(const ConsoleKeys&) = delete;

    bool present() const { return input_ != nullptr; }
    // Signalled while keys wait; nullptr without a console.
    HANDLE wait_handle() const { return input_; }
    // Every key that waits, to the PC's keyboard; whether there was one.
    bool read();
    // Around another program that reads the console: its mode as found
    // meanwhile, single keys again after.
    void suspend();
    void resume();

private:
    HANDLE input_ = nullptr;
    DWORD mode_before_ = 0;
};

}  // namespace host

#endif
