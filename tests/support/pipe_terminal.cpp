#include "support/pipe_terminal.h"

#include <stdexcept>
#include <unistd.h>

#include "host/cp437.h"
#include "pc/pc.h"

PipeTerminal::PipeTerminal()
{
    if (pipe(keys_) != 0) throw std::runtime_error("pipe failed");
    output_ = std::tmpfile();
    input_ = fdopen(keys_[0], "r");
    if (output_ == nullptr || input_ == nullptr) throw std::runtime_error("terminal streams failed");
    if (!screen_.open_on(output_, input_, "xterm-256color")) throw std::runtime_error("no xterm-256color terminal");
    // A pipe has no size of its own: it is given one as a resize.
    resize_term(25, 80);
    ungetch(KEY_RESIZE);
    screen_.read_keys();
}

PipeTerminal::~PipeTerminal()
{
    screen_.close();
    std::fclose(output_);
    std::fclose(input_);
    ::close(keys_[1]);
}

void PipeTerminal::type(const std::string& bytes)
{
    if (::write(keys_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("typing failed");
    }
    screen_.read_keys();
}

std::string PipeTerminal::written() const
{
    std::fflush(output_);
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    for (off_t at = 0; (got = pread(fileno(output_), buffer, sizeof buffer, at)) > 0; at += got) bytes.append(buffer, got);
    return bytes;
}

std::string PipeTerminal::sequence(const char* capability)
{
    char* value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) throw std::runtime_error(capability);
    return value;
}

std::vector<uint16_t> PipeTerminal::key_words()
{
    std::vector<uint16_t> words;
    for (;;) {
        Registers check;
        check.ax = 0x0100;
        interrupt(0x16, check);
        if (check.zero) return words;
        Registers read;
        read.ax = 0x0000;
        interrupt(0x16, read);
        words.push_back(read.ax);
    }
}

PipeTerminal::Shown PipeTerminal::shown(int row, int column)
{
    cchar_t cell;
    mvwin_wch(stdscr, row, column, &cell);
    wchar_t text[CCHARW_MAX + 1] = {};
    Shown result{};
    getcchar(&cell, text, &result.attributes, &result.pair, nullptr);
    result.glyph = text[0];
    result.attributes &= ~A_COLOR;
    return result;
}

std::string PipeTerminal::shown_text(int row)
{
    std::string text;
    for (int column = 0; column < COLS; ++column) host::append_utf8(text, static_cast<char32_t>(shown(row, column).glyph));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}
