// Line mode of the sysop's terminal: every console byte, and every
// character the door shows on the BIOS's character path in its caller
// window, goes to the console descriptor (standard output, or standard
// error when standard output carries the caller's line) as UTF-8, escape
// sequences left out; a clear screen or a cursor home starts a new line, as
// the caller sees a new screen there.
//
// A line of a door that writes without pause joins the next ones and goes
// out with them (a write() for each line would cost more than drawing it):
// with the first line that ends 20 ms or more after the last write, with a
// full buffer or at the PC's next wait (flush).
#ifndef TOLVARIN_HOST_SYSOP_TRANSCRIPT_H
#define TOLVARIN_HOST_SYSOP_TRANSCRIPT_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/sysop/sysop_output.h"

namespace host {

class Transcript {
public:
    // -1: nowhere (every sysop descriptor reaches a caller).
    explicit Transcript(int descriptor);

    void console_byte(uint8_t byte)
    {
        // Most of a text: a printable ASCII byte outside an escape sequence
        // is its own glyph.
        if (escape_ == Escape::none && byte >= 0x20 && byte < 0x7F) {
            hold(static_cast<char>(byte));
            line_started_ = true;
            return;
        }
        escape_or_control(byte);
    }
    // A character written through the BIOS; `teletype` for the teletype
    // call, which moves the cursor as a terminal does.
    void bios_text(uint8_t byte, bool teletype);
    void lines_scrolled();
    // The speaker started: a bell, at once.
    void bell();
    // A new line unless the transcript is at the start of one, written out.
    void end_line();
    void flush();
    // The door opened: what the console showed until then (the start-up
    // report) is kept for repeat_report_on_stderr and no longer grows.
    void door_opened() { keeping_before_door_ = false; }
    const std::string& before_door() const { return before_door_; }
    // An escape sequence cut off (the door closed in the middle of one).
    void forget_escape() { escape_ = Escape::none; }
    int descriptor() const { return descriptor_; }

private:
    enum class Escape { none, escape, sequence };

    // Out of line: the printable bytes of a text, most of them, then take
    // console_byte without a stack frame for these.
    [[gnu::noinline]] void escape_or_control(uint8_t byte);
    void hold(char byte)
    {
        if (pending_size_ == pending_capacity) flush();
        pending_[pending_size_++] = byte;
    }
    void hold_glyph(uint8_t byte);
    void line_ended();

    int descriptor_;
    SysopOutput output_;
    Escape escape_ = Escape::none;
    std::string parameters_;   // of the escape sequence being read
    // The bytes not yet written.
    static constexpr size_t pending_capacity = 4096;
    char pending_[pending_capacity];
    size_t pending_size_ = 0;
    std::chrono::steady_clock::time_point last_flush_{};
    bool line_started_ = false;   // something shows on the last line
    bool keeping_before_door_ = true;
    std::string before_door_;
    bool told_lost_ = false;
};

}  // namespace host

#endif
