// The sysop's screen in the Windows console while the door is open: the
// PC's 80x25 cells in their colours and code-page-437 glyphs
// (console_cells.h), drawn only when the PC's screen changed or the
// console's window did. It is drawn into a screen buffer of its own, so the
// console shows what it showed before once the door closes, as a terminal
// does after its alternate screen. A console too small for 80x24
// shows a message instead until it is made larger.
#ifndef TOLVARIN_HOST_WINDOWS_CONSOLE_SCREEN_H
#define TOLVARIN_HOST_WINDOWS_CONSOLE_SCREEN_H

#include <chrono>
#include <cstdint>
#include <windows.h>

namespace host {

class ConsoleScreen {
public:
    ConsoleScreen() = default;
    ~ConsoleScreen() { close(); }
    ConsoleScreen(const ConsoleScreen&) = delete;
    ConsoleScreen& operator=(const ConsoleScreen&) = delete;

    // Takes standard output's console; false when it is none.
    bool open();
    void close();
    bool is_open() const { return screen_ != nullptr; }
    // Draws what changed since the last call.
    void update();
    // Around another program that writes to the console: the console's own
    // buffer meanwhile; resuming draws the whole screen again.
    void suspend();
    void resume();
    // For a busy door that writes without idling: draws at most once every
    // few milliseconds however often it is called.
    void keep_up();

private:
    bool follow_window_size();
    void show_too_small();

    HANDLE before_ = nullptr;   // the console's own buffer, shown again at the end
    HANDLE screen_ = nullptr;   // where the PC's screen is drawn
    bool own_buffer_ = false;
    bool suspended_ = false;
    int rows_ = 0;
    int columns_ = 0;
    bool shown_valid_ = false;
    uint64_t shown_generation_ = 0;
    std::chrono::steady_clock::time_point last_kept_up_{};
    int calls_since_clock_look_ = 0;
};

}  // namespace host

#endif
