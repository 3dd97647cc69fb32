#include "app/reading_room.h"

#include "app/catalogue.h"
#include "door/common/text.h"
#include "door/input/line_input.h"
#include "door/input/prompts.h"
#include "door/output/file_display.h"
#include "door/output/output.h"
#include "door/session/door_session.h"
#include "door/session/session_log.h"

enum { TEXTS_PER_PAGE = 15, PAGES = 4, PIECE_SIZE = 160 };

const char welcome_file[] = "tol_welc.ans";
const char help_file[] = "TOLVAR.HLP";

static const char light_green[] = "\x1B[0;1;32m";
static const char dark_grey[] = "\x1B[0;1;30m";
static const char yellow[] = "\x1B[0;1;33m";
static const char light_blue[] = "\x1B[0;1;34m";
static const char light_red[] = "\x1B[0;1;31m";

// Each piece of a page is put together here and sent in one go.
static char piece[PIECE_SIZE];

static void append(const char* text)
{
    text_append(piece, text, PIECE_SIZE);
}

static void append_number(int32_t value)
{
    char digits[12];
    format_decimal(value, digits);
    append(digits);
}

static void send_page_head()
{
    piece[0] = 0;
    append(light_green);
    append("\x1B[2JTolvarin Version 1.0");
    put_ansi_text(piece);

    piece[0] = 0;
    append(dark_grey);
    append("\n\r");
    char rule[80];
    fill_bytes(rule, 0xC4, 79);
    rule[79] = 0;
    append(rule);
    append("\n\r");
    put_ansi_text(piece);
}

static void send_list_line(int16_t slot)
{
    piece[0] = 0;
    append(yellow);
    append("\n\r   ");
    append_number(slot + 1);
    append(". ");
    // Titles line up whether the number has one digit or two.
    if (slot + 1 < 10) append(" ");
    append(light_blue);
    append(catalogue.titles[slot]);
    put_ansi_text(piece);
}

static void send_menu_line()
{
    piece[0] = 0;
    append("\n\r\n\r");
    append(light_green);
    append("Anzahl der Texte : ");
    append(light_red);
    append_number(catalogue.count);
    append(light_green);
    append("\n\r[W]eitere Texte, [1-15] Lesen des Textes, [H]ilfe, [E]nde : ");
    put_ansi_text(piece);
}

void run_reading_room()
{
    int16_t page = 0;
    clear_screen();
    show_file(welcome_file);
    press_enter();
    for (;;) {
        int16_t next = static_cast<int16_t>(TEXTS_PER_PAGE * page);
        send_page_head();
        for (int16_t listed = 0; listed < TEXTS_PER_PAGE && next < catalogue.count; ++listed, ++next) {
            send_list_line(next);
        }
        send_menu_line();
        read_command_line();

        const char* command = door.command_line;
        if (text_equal(command, "H")) show_help();
        if (text_equal(command, "W")) {
            bool more_follow = catalogue.count > TEXTS_PER_PAGE && next < catalogue.count;
            page = more_follow ? static_cast<int16_t>((page + 1) % PAGES) : 0;
        }
        if (command[0] >= '1' && command[0] <= '9') show_text(static_cast<int16_t>(parse_typed_number(command) - 1));
        if (door.session_ended == 1) return;
        if (text_equal(command, "E")) return;
    }
}

void show_help()
{
    clear_screen();
    show_file(help_file);
    press_enter();
}

void show_text(int16_t slot)
{
    clear_screen();
    put_ansi_text("\x1B[0m");
    if (slot >= 0 && slot < catalogue.count) {
        LogLine line;
        log_begin(line, "text");
        log_add_number(line, slot + 1);
        log_add(line, catalogue.paths[slot]);
        log_add_quoted(line, catalogue.titles[slot]);
        if (show_file(catalogue.paths[slot]) != 0) log_add(line, "cannot be opened");
        log_end(line);
    }
    press_enter();
}
