// A door opened just far enough for a local session on the virtual PC: local
// mode with the local display on, the file-display buffer, light grey, and
// the line opened so that the timer, the screen guards and Ctrl-Break are
// hooked as in a real session.
#ifndef TOLVARIN_TESTS_SUPPORT_LOCAL_SESSION_H
#define TOLVARIN_TESTS_SUPPORT_LOCAL_SESSION_H

#include <cstddef>
#include <cstdint>
#include <string>

void open_local_session();

// Every byte the kit wrote through DOS display output since the session
// opened, seen above the screen guard: line feeds that the guard turns into
// a scroll of the caller window are here too.
const std::string& console_output();
void clear_console_output();

// Each byte as the BIOS key word of a plain key (character code, scan 0),
// '\r' as Enter.
void type_keys(const std::string& keys);

// Types like someone reading the screen: `keys` go in once `cue` stands just
// before the cursor and the keyboard is empty, after the steps queued before.
// Keys typed ahead would be eaten by the file display's Ctrl-K check.
void type_when_shown(const std::string& cue, const std::string& keys);
size_t typing_steps_left();

extern const char* const more_cue;
extern const char* const enter_cue;

enum : uint16_t {
    KEY_ENTER = 0x1C0D,
    KEY_BACKSPACE = 0x0E08,
    KEY_ESCAPE = 0x011B,
    KEY_CTRL_K = 0x250B,
    KEY_F1 = 0x3B00,
};

#endif
