// A door opened just far enough for a local session on the virtual PC: local
// mode with the local display on, the file-display buffer, light grey, and
// the line opened so that the timer, the screen guards and Ctrl-Break are
// hooked as in a real session.
#ifndef TOLVARIN_TESTS_SUPPORT_LOCAL_SESSION_H
#define TOLVARIN_TESTS_SUPPORT_LOCAL_SESSION_H

#include <cstdint>
#include <string>

void open_local_session();

// Each byte as the BIOS key word of a plain key (character code, scan 0).
void type_keys(const std::string& keys);

enum : uint16_t {
    KEY_ENTER = 0x1C0D,
    KEY_BACKSPACE = 0x0E08,
    KEY_ESCAPE = 0x011B,
    KEY_CTRL_K = 0x250B,
    KEY_F1 = 0x3B00,
};

#endif
