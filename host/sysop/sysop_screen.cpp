#include "host/sysop/sysop_screen.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include <curses.h>

#include "host/cp437.h"
#include "host/sysop/folded_status_row.h"
#include "host/sysop/sysop_descriptors.h"
#include "host/sysop/terminal_restore.h"

namespace host {
namespace {

constexpr int pc_rows = pc_screen_rows;
constexpr int pc_columns = pc_screen_columns;
// How often a busy door, one that never idles, gets its keys read and its
// screen drawn: often enough for the sysop, rarely enough to cost nothing.
constexpr auto keep_up_interval = std::chrono::milliseconds(20);
constexpr int keep_up_calls_per_clock_look = 32;
// How long an escape waits for the rest of a key's sequence. Terminals send
// a sequence in one piece; a tenth of a second also covers a slow remote
// login and still feels immediate for the Escape key.
constexpr int escape_delay_ms = 100;

// A terminal capability without its padding marks ("$<5>"), which only the
// library's output routine understands.
std::string capability(const char* name)
{
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    std::string bytes;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        bytes += *p;
    }
    return bytes;
}

// The glyphs are UTF-8 on the terminal whatever the sysop's locale says.
void use_utf8_characters()
{
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (chosen == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// The door's last words (its exit line) stay readable after its screen has
// gone: the last line with text at or above the cursor.
std::string last_written_line(const ScreenCells& cells)
{
    for (int row = std::min(cells.cursor_row(), pc_rows - 1); row >= 0; --row) {
        std::string text;
        for (int column = 0; column < pc_columns; ++column) {
            uint8_t character = cells.cell(row, column).character;
            text += static_cast<char>(character == 0 ? ' ' : character);
        }
        size_t end = text.find_last_not_of(' ');
        if (end == std::string::npos) continue;
        std::string line;
        for (size_t i = 0; i <= end; ++i) append_cp437_as_utf8(line, static_cast<uint8_t>(text[i]));
        return line + "\n";
    }
    return {};
}

// Whether the terminal has some room now, or within `milliseconds`.
bool has_room(FILE* output, int milliseconds)
{
    pollfd ready{fileno(output), POLLOUT, 0};
    return poll(&ready, 1, milliseconds) > 0 && (ready.revents & POLLOUT);
}

// How long closing and the hand-over to a shell wait for the terminal to
// take the last drawing: a stalled terminal does without it.
constexpr int farewell_wait_ms = 1000;

}  // namespace

SysopScreen::~SysopScreen() { close(); }

bool SysopScreen::open()
{
    if (is_open()) return true;
    // The sysop may have sent the door to the background since it started:
    // taking the terminal then would stop it.
    if (on_stdio_ && isatty(0) == 1 && isatty(1) == 1 && !terminal_in_background(1))
        return open_on(stdout, stdin, nullptr);

    // Asked for a screen while standard input and output are taken: the
    // controlling terminal, if the program has one and it is not a caller's.
    if (!on_controlling_terminal_) return false;
    int descriptor = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return false;
    if (terminal_in_background(descriptor)) {
        ::close(descriptor);
        return false;
    }
    int second = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    FILE* output = fdopen(descriptor, "w");
    FILE* input = second >= 0 ? fdopen(second, "r") : nullptr;
    if (output != nullptr && input != nullptr && open_on(output, input, nullptr)) {
        owns_streams_ = true;
        return true;
    }
    if (output != nullptr) std::fclose(output);
    else ::close(descriptor);
    if (input != nullptr) std::fclose(input);
    else if (second >= 0) ::close(second);
    return false;
}

bool SysopScreen::open_on(FILE* output, FILE* input, const char* terminal_type)
{
    if (is_open()) return true;
    // A terminal that takes nothing now would hold the door in the first
    // drawing: the door stays in line mode, which never waits.
    if (!has_room(output, 1000)) return false;
    FILE* library_output = output_queue_.open(fileno(output));
    if (library_output == nullptr) return false;
    saved_locale_ = std::setlocale(LC_CTYPE, nullptr);
    use_utf8_characters();
    have_saved_modes_ = tcgetattr(fileno(output), &saved_modes_) == 0;
    prepare_terminal_restore();
    // The library draws into the queue; the terminal's modes and size are
    // worked on the terminal itself, here.
    screen_ = newterm(terminal_type, library_output, input);
    if (screen_ == nullptr) {
        output_queue_.close();
        std::setlocale(LC_CTYPE, saved_locale_.c_str());
        return false;
    }
    set_term(screen_);
    output_ = output;
    input_ = input;
    // A terminal that cannot place its cursor cannot show a screen.
    if (capability("cup").empty()) {
        close();
        return false;
    }
    input_descriptor_ = fileno(input);
    input_ended_ = false;

    // Raw keys: Ctrl-C, Ctrl-S and Ctrl-Z are keys of the door, not signals
    // or flow control of the terminal.
    take_raw_modes();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(escape_delay_ms);
    set_up_colours();
    arm_restore();

    shown_valid_ = false;
    follow_terminal_size();
    fit_to_size();
    return true;
}

void SysopScreen::take_raw_modes()
{
    // What the library would set on a terminal it writes to itself.
    if (!have_saved_modes_) return;
    termios modes = saved_modes_;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
    // The library moves the cursor down with a bare line feed.
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(fileno(output_), TCSANOW, &modes);
}

bool SysopScreen::follow_terminal_size()
{
    // The terminal's own report wins: LINES and COLUMNS left in the
    // environment would fix the library's idea of the size and hide every
    // resize.
    winsize size{};
    if (ioctl(fileno(output_), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    if (size.ws_row == LINES && size.ws_col == COLS) return false;
    resize_term(size.ws_row, size.ws_col);
    return true;
}

void SysopScreen::arm_restore()
{
    std::string bytes;
    for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) bytes += capability(name);
    arm_terminal_restore(fileno(output_), saved_modes_, have_saved_modes_, bytes);
}

void SysopScreen::set_up_colours()
{
    palette_ = Palette::none;
    if (!has_colors() || start_color() != OK) return;
    palette_ = palette_for(COLORS, COLOR_PAIRS);
    if (palette_ == Palette::none) return;
    for (int attribute = 0; attribute < 0x80; ++attribute) {
        CellLook look = look_of_attribute(static_cast<uint8_t>(attribute), palette_);
        short pair = colour_pair_of(look, palette_);
        if (pair != 0) init_pair(pair, look.foreground, look.background);
    }
}

void SysopScreen::close()
{
    if (!is_open()) return;
    // A terminal that takes nothing for a while gets no farewell drawing.
    bool farewell = output_queue_.wait_taken(farewell_wait_ms);
    if (farewell) {
        endwin();
        farewell = output_queue_.wait_taken(farewell_wait_ms);
    }
    if (have_saved_modes_) tcsetattr(fileno(output_), TCSANOW, &saved_modes_);
    if (shown_valid_ && farewell) {
        output_queue_.put(last_written_line(*cells_));
        output_queue_.wait_taken(farewell_wait_ms);
    }
    disarm_terminal_restore();
    delscreen(screen_);
    screen_ = nullptr;
    output_queue_.close();
    if (owns_streams_) {
        std::fclose(output_);
        std::fclose(input_);
        owns_streams_ = false;
    }
    output_ = input_ = nullptr;
    input_descriptor_ = -1;
    std::setlocale(LC_CTYPE, saved_locale_.c_str());
}

void SysopScreen::fit_to_size()
{
    too_small_ = LINES < fewest_terminal_rows || COLS < pc_columns;
    shown_rows_ = std::min(LINES, pc_rows);
    // A terminal does what it likes with its cells at a resize: one drops
    // its top rows, another brings back rows it had hidden. Only a screen
    // cleared and drawn whole is sure to match the PC's.
    clear();
    shown_valid_ = false;
    if (!too_small_) {
        curs_set(1);
        update();
        return;
    }
    curs_set(0);
    std::string size = std::to_string(COLS) + "x" + std::to_string(LINES);
    // Short lines, so that even a narrow terminal shows all of it.
    const std::string lines[] = {"Tolvarin needs a terminal", "of at least 80x24.", "This one is " + size + ":",
                                 "please make it larger."};
    for (int row = 0; row < 4 && row < LINES; ++row) mvaddnstr(row, 0, lines[row].c_str(), COLS);
    refresh();
    hand_on();
}

void SysopScreen::draw_cell(int row, int column, const pc::Cell& cell)
{
    CellLook look = look_of_attribute(cell.attribute, palette_);
    attr_t attributes = A_NORMAL;
    if (look.bold) attributes |= A_BOLD;
    if (look.blink) attributes |= A_BLINK;
    if (look.reverse) attributes |= A_REVERSE;
    wchar_t text[2] = {static_cast<wchar_t>(cp437_glyph(cell.character)), L'\0'};
    cchar_t drawn;
    setcchar(&drawn, text, attributes, colour_pair_of(look, palette_), nullptr);
    // Placing the cell without moving the cursor also serves the bottom
    // right corner, where writing a character would scroll.
    mvadd_wchnstr(row, column, &drawn, 1);
}

void SysopScreen::set_note(const std::string& note)
{
    if (note == note_) return;
    note_ = note;
    shown_valid_ = false;   // drawn afresh with the note where it now goes
    if (is_open() && !too_small_) update();
}

void SysopScreen::draw_note_row()
{
    if (LINES <= pc_rows) return;
    move(pc_rows, 0);
    clrtoeol();
    attrset(A_NORMAL);
    mvaddnstr(pc_rows, 0, note_.c_str(), COLS);
}

void SysopScreen::update()
{
    if (!is_open()) return;
    // A terminal stopped (Ctrl-S) or one whose reader has stalled gets the
    // rest of a drawing as it takes it, and nothing more meanwhile; what
    // changed is drawn when it has taken all.
    if (!takes_bytes() || too_small_) return;
    uint64_t generation = cells_->generation();
    if (shown_valid_ && generation == shown_generation_) return;
    int folded_row = shown_rows_ < pc_rows ? shown_rows_ - 1 : -1;
    int last_row = shown_rows_ - 1;
    // The note for the last row shown: the fold's, and the sysop's own
    // when no row below is free for it.
    std::string row_note = folded_row >= 0 ? fold_note : "";
    if (!note_.empty() && LINES <= pc_rows) row_note += (row_note.empty() ? "" : " ") + note_;
    int row_note_column = row_note.empty() ? -1 : note_column(*cells_, last_row, static_cast<int>(row_note.size()));
    // Too long together: the sysop's own note (an attached terminal's way
    // out) before the fold's.
    if (row_note_column < 0 && !note_.empty() && LINES <= pc_rows && folded_row >= 0) {
        row_note = note_;
        row_note_column = note_column(*cells_, last_row, static_cast<int>(row_note.size()));
    }
    if (row_note_column < 0 && folded_row >= 0) {
        row_note = fold_note;
        row_note_column = note_column(*cells_, last_row, fold_note_length);
    }
    for (int row = 0; row < shown_rows_; ++row) {
        for (int column = 0; column < pc_columns; ++column) {
            pc::Cell cell = row == last_row && row_note_column >= 0
                                ? noted_row_cell(*cells_, row, column, row_note_column, row_note)
                                : cells_->cell(row, column);
            pc::Cell& shown = shown_[static_cast<size_t>(row * pc_columns + column)];
            if (shown_valid_ && cell.character == shown.character && cell.attribute == shown.attribute) continue;
            draw_cell(row, column, cell);
            shown = cell;
        }
    }
    if (!shown_valid_) draw_note_row();
    move(std::clamp(cells_->cursor_row(), 0, shown_rows_ - 1), std::clamp(cells_->cursor_column(), 0, pc_columns - 1));
    refresh();
    hand_on();
    shown_generation_ = generation;
    shown_valid_ = true;
}

bool SysopScreen::read_keys()
{
    if (!is_open()) return false;
    if (follow_terminal_size()) fit_to_size();
    std::vector<uint16_t> words;
    wint_t value = 0;
    int got;
    while ((got = get_wch(&value)) != ERR) {
        if (got == KEY_CODE_YES && value == KEY_RESIZE) {
            follow_terminal_size();
            fit_to_size();
            continue;
        }
        decoder_.take(value, got == KEY_CODE_YES, words);
    }
    hand_on();
    decoder_.pause(words);
    if (key_sink_) key_sink_(words);
    else push_key_words(words);
    return !words.empty();
}

void SysopScreen::keep_up()
{
    if (!is_open()) return;
    // A busy door calls this for every byte it shows: the clock, dearer
    // than drawing a character, is looked at for every few dozen of them.
    if (++calls_since_clock_look_ < keep_up_calls_per_clock_look) return;
    calls_since_clock_look_ = 0;
    auto now = std::chrono::steady_clock::now();
    if (now - last_kept_up_ < keep_up_interval) return;
    last_kept_up_ = now;
    read_keys();
    update();
}

void SysopScreen::bell()
{
    if (!is_open() || !takes_bytes()) return;
    beep();
    hand_on();
}

void SysopScreen::suspend()
{
    if (!is_open()) return;
    def_prog_mode();
    endwin();
    // The other program writes straight to the terminal: the end of the
    // screen goes first, or not at all on a terminal that takes nothing.
    if (!output_queue_.wait_taken(farewell_wait_ms)) output_queue_.forget_unsent();
    if (have_saved_modes_) tcsetattr(fileno(output_), TCSANOW, &saved_modes_);
}

void SysopScreen::resume()
{
    if (!is_open()) return;
    reset_prog_mode();
    take_raw_modes();
    follow_terminal_size();   // the other program may have left it another size
    clearok(curscr, TRUE);
    fit_to_size();
}

}  // namespace host

// Under the leak checker of a sanitizer build: the terminal library keeps
// its index of colour pairs (a tsearch tree) and, after a failed start, its
// start-up record until the process ends, by design, and has no call that
// frees them. Stacks may end in tsearch when the library was built without
// frame pointers.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libncursesw.so\nleak:libtinfo.so\nleak:tsearch\n";
}
