// The sysop screen on a terminal made of a pipe: keys are written into the
// pipe as a terminal would send them, and what the screen drew is read back
// from the terminal library's picture of the terminal; the bytes it wrote
// are kept in a file.
#ifndef TOLVARIN_TESTS_SUPPORT_PIPE_TERMINAL_H
#define TOLVARIN_TESTS_SUPPORT_PIPE_TERMINAL_H

#include <cstdio>
#include <string>
#include <vector>

#include <curses.h>

#include "host/sysop/sysop_screen.h"
#include "support/virtual_pc.h"

class PipeTerminal {
public:
    PipeTerminal();
    ~PipeTerminal();
    PipeTerminal(const PipeTerminal&) = delete;
    PipeTerminal& operator=(const PipeTerminal&) = delete;

    host::SysopScreen& screen() { return screen_; }
    VirtualPc& pc() { return pc_; }

    // Bytes as the terminal sends them; the screen then reads its keys.
    void type(const std::string& bytes);
    // A key sequence from the terminal's own description ("kf1", "kcuu1").
    static std::string sequence(const char* capability);
    // Every key word waiting in the PC's keyboard, taken through INT 16h.
    static std::vector<uint16_t> key_words();

    // What the terminal shows at a 0-based position.
    struct Shown {
        wchar_t glyph;
        short pair;
        attr_t attributes;
    };
    static Shown shown(int row, int column);
    static std::string shown_text(int row);   // UTF-8, trailing blanks cut
    // Every byte the screen wrote to the terminal.
    std::string written() const;

private:
    VirtualPc pc_;
    host::SysopScreen screen_;
    int keys_[2] = {-1, -1};
    FILE* output_ = nullptr;
    FILE* input_ = nullptr;
};

#endif
