// Screen mode of the sysop's terminal: while the door is open, the PC's
// 80x25 text screen is drawn on the terminal in its colours and code-page-437
// glyphs, and the terminal's keys go into the PC's keyboard as BIOS key words.
//
// Drawing follows the PC's screen generation: nothing happens while the
// screen stands still, and when it changed only the cells that differ from
// what the terminal shows are drawn again; after a resize the whole screen
// is. A terminal of 24 rows shows the PC's screen with its bottom status row
// folded away (folded_status_row.h); one smaller shows a message instead
// until it is made large enough.
#ifndef TOLVARIN_HOST_SYSOP_SYSOP_SCREEN_H
#define TOLVARIN_HOST_SYSOP_SYSOP_SCREEN_H

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <termios.h>

#include "host/sysop/pc_colours.h"
#include "host/sysop/screen_cells.h"
#include "host/sysop/terminal_keys.h"
#include "host/sysop/terminal_output_queue.h"
#include "pc/machine.h"

struct screen;

namespace host {

class SysopScreen {
public:
    SysopScreen() = default;
    ~SysopScreen();
    SysopScreen(const SysopScreen&) = delete;
    SysopScreen& operator=(const SysopScreen&) = delete;

    // Where the screen may be drawn (sysop_descriptors.h chooses by the
    // screen setting): standard input and output, and failing that the
    // controlling terminal; neither when it reaches a caller or has the
    // program in its background.
    void set_sysop_side(bool on_stdio, bool on_controlling_terminal)
    {
        on_stdio_ = on_stdio;
        on_controlling_terminal_ = on_controlling_terminal;
    }

    // What is drawn (the PC's screen unless set) and where the keys go (the
    // PC's keyboard unless set): an attached terminal draws the door's
    // screen as it came over the socket and sends its keys back there.
    void set_cells(const ScreenCells& cells) { cells_ = &cells; }
    void set_key_sink(std::function<void(const std::vector<uint16_t>&)> sink) { key_sink_ = std::move(sink); }
    // A line of the sysop's own below the PC's rows, on a terminal that has
    // one to spare, else laid into a blank stretch of the last row shown.
    void set_note(const std::string& note);

    // Takes the terminal where the sysop's side allows it; false when there
    // is none to take.
    bool open();
    // Takes the terminal behind `output` and `input` as a terminal of type
    // `terminal_type` (nullptr: TERM). Tests use it with pipes.
    bool open_on(FILE* output, FILE* input, const char* terminal_type);
    // Gives the terminal back exactly as it was found.
    void close();
    bool is_open() const { return screen_ != nullptr; }

    // Draws what changed since the last call.
    void update();
    // Takes every key waiting at the terminal into the PC's keyboard, and
    // notices a change of the terminal's size; true when a key came.
    bool read_keys();
    // For busy stretches without idle waits: reads keys and draws, at most
    // once every few milliseconds however often it is called.
    void keep_up();
    // The descriptor that becomes readable when a key arrives; -1 once the
    // terminal has hung up.
    int input_descriptor() const { return input_ended_ ? -1 : input_descriptor_; }
    void input_ended() { input_ended_ = true; }

    void bell();

    // Around another program that gets the terminal in its normal modes;
    // resuming repaints the whole screen.
    void suspend();
    void resume();

private:
    void set_up_colours();
    bool follow_terminal_size();
    void fit_to_size();
    void draw_cell(int row, int column, const pc::Cell& cell);
    void draw_note_row();
    void arm_restore();
    void take_raw_modes();
    bool takes_bytes() { return output_queue_.all_taken(); }
    void hand_on() { output_queue_.move_on(); }

    ::screen* screen_ = nullptr;
    FILE* output_ = nullptr;   // the terminal itself: its modes, its size
    TerminalOutputQueue output_queue_;   // what the library draws, on its way to output_
    FILE* input_ = nullptr;
    bool owns_streams_ = false;
    int input_descriptor_ = -1;
    bool input_ended_ = false;
    bool on_stdio_ = false;
    bool on_controlling_terminal_ = false;
    termios saved_modes_{};
    bool have_saved_modes_ = false;
    std::string saved_locale_;

    const ScreenCells* cells_ = &pc_screen_cells();
    std::function<void(const std::vector<uint16_t>&)> key_sink_;
    std::string note_;
    Palette palette_ = Palette::none;
    KeyDecoder decoder_;
    bool too_small_ = false;
    int shown_rows_ = 25;   // the PC's rows the terminal has room for
    bool shown_valid_ = false;
    uint64_t shown_generation_ = 0;
    std::array<pc::Cell, 80 * 25> shown_{};
    std::chrono::steady_clock::time_point last_kept_up_{};
    int calls_since_clock_look_ = 0;
};

}  // namespace host

#endif
