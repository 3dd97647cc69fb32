// The sysop's status rows. Every page is drawn with the status area open, so
// the cursor advance wraps from row 24 to row 25 instead of scrolling, and the
// cursor and attribute of the caller window are put back afterwards.
#include "door/console/status_lines.h"

#include "door/common/text.h"
#include "door/dropfile/local_speed.h"
#include "door/output/local_screen.h"
#include "door/serial/modem_control.h"
#include "door/session/door_session.h"
#include "door/time/time_of_day.h"
#include "pc/pc.h"

namespace {

enum : int16_t {
    NODE_ATTRIBUTE = 0x0B,
    STATUS_ATTRIBUTE = 0x70,
    WARNING_ATTRIBUTE = 0xF0,
};

enum : uint16_t {
    MAIN_PAGE = 1,
    HOT_KEY_PAGE = 2,
    PORT_PAGE = 3,
    FLAG_PAGE = 5,
    BLANK_PAGE = 6,
};

enum : uint16_t {
    CALLER_PART_END = 68,    // the caller part ends in this column
    ROW_25_LEFT_END = 45,    // date, security and flags end by this column
    PROGRAM_NAME_END = 79,   // column 80 of row 25 is never written
    PROGRAM_NAME_ROOM = 24,
    FLAG_CELL_COLUMN = 74,
    FLAG_BYTE = 8,           // sysop-next / exit-after-call flag in the image
};

// Appends `text` to the row being composed without letting the row grow past
// `limit` characters: whatever does not fit is cut. A control byte would move
// the BIOS cursor and break the layout, so it shows as a blank.
void append_shown(char* row, const char* text, uint16_t limit)
{
    uint16_t used = text_length(row);
    for (; used < limit && *text != 0; ++text, ++used) {
        uint8_t c = static_cast<uint8_t>(*text);
        row[used] = c < 32 ? ' ' : static_cast<char>(c);
    }
    row[used] = 0;
}

void pad_to(char* row, uint16_t width)
{
    text_append(row, door.blank_line, static_cast<uint16_t>(width + 1));
}

bool image_exists()
{
    return door.drop_is_text == 0 && door.drop_file_image != nullptr;
}

void put_at(int16_t row, int16_t column, const char* text)
{
    set_local_cursor(row, column);
    local_put_status_text(text);
}

void bios_write_blank()
{
    Registers registers;
    registers.ax = 0x0900 | ' ';
    registers.bx = static_cast<uint16_t>(local_attribute() & 0xFF);
    registers.cx = 1;
    interrupt(0x10, registers);
}

uint8_t bios_read_character()
{
    Registers registers;
    registers.ax = 0x0800;
    interrupt(0x10, registers);
    return registers.al();
}

uint16_t node_prefix_width()
{
    uint16_t n = text_length(door.node_text);
    return n > 0 ? static_cast<uint16_t>(n + 1) : 0;
}

void draw_node_prefix()
{
    set_local_cursor(24, 1);
    set_local_attribute(door.pcboard_layout_a || door.drop_is_generic ? STATUS_ATTRIBUTE
                                                                       : NODE_ATTRIBUTE);
    char prefix[sizeof door.node_text + 1] = {};
    append_shown(prefix, door.node_text, sizeof door.node_text - 1);
    if (prefix[0] != 0) text_append(prefix, " ", sizeof prefix);
    local_put_status_text(prefix);
    set_local_attribute(STATUS_ATTRIBUTE);
}

void compose_row_24()
{
    char* row = door.status_text_1;
    uint16_t caller_end = static_cast<uint16_t>(CALLER_PART_END - node_prefix_width());
    row[0] = 0;
    if (!door.drop_is_generic) {
        bool corrected = door.error_correcting != 0 && (door.local_mode & 1) == 0;
        append_shown(row, "(", caller_end);
        append_shown(row, door.connect_speed, caller_end);
        append_shown(row, corrected ? "E) " : ") ", caller_end);
    }
    append_shown(row, door.user_record_number == 1 ? "SYSOP" : door.caller_name, caller_end);
    if (door.caller_city[0] != 0) {
        append_shown(row, " - ", caller_end);
        append_shown(row, door.caller_city, caller_end);
    }
    pad_to(row, caller_end);
    // Fixed widths from here on, so that row 24 always ends in column 80 and
    // row 25 starts in column 1 even when a drop file left a time short.
    append_shown(row, door.clock_text, static_cast<uint16_t>(caller_end + 5));
    pad_to(row, static_cast<uint16_t>(caller_end + 6));
    append_shown(row, door.logon_time, static_cast<uint16_t>(caller_end + 11));
    pad_to(row, static_cast<uint16_t>(caller_end + 12));
}

void compose_row_25()
{
    char* row = door.status_text_2;
    bool shows_security =
        door.drop_is_callinfo || door.drop_is_door_sys || door.drop_is_dorinfo || door.drop_is_door32;
    row[0] = 0;
    append_shown(row, door.today_text, ROW_25_LEFT_END);
    if (shows_security) {
        append_shown(row, "  Sec=", ROW_25_LEFT_END);
        append_shown(row, door.security_text, ROW_25_LEFT_END);
    }
    append_shown(row, "          ", ROW_25_LEFT_END);
    if (!shows_security) {
        if (door.caller_alarm_on) append_shown(row, "(A)", ROW_25_LEFT_END);
        if (door.page_bell_on) append_shown(row, "(B)", ROW_25_LEFT_END);
        if (door.printer_on) append_shown(row, "(P)", ROW_25_LEFT_END);
    }
    pad_to(row, ROW_25_LEFT_END);
    text_append(row, "ALT-H=Help", sizeof door.status_text_2);
    uint16_t name_length = text_length(door.program_name);
    if (name_length > PROGRAM_NAME_ROOM) name_length = PROGRAM_NAME_ROOM;
    pad_to(row, static_cast<uint16_t>(PROGRAM_NAME_END - name_length));
    append_shown(row, door.program_name, PROGRAM_NAME_END);
}

// The cell shows byte 8 of the PCBOARD.SYS image. Given a key's letter it
// first flips the image byte between that letter and a blank.
void show_sysop_flag(uint8_t letter)
{
    if (door.local_display != 1 || !image_exists()) return;
    set_local_cursor(24, FLAG_CELL_COLUMN);
    uint8_t c = door.drop_file_image[FLAG_BYTE];
    if (letter != 0) {
        c = bios_read_character() == letter ? ' ' : letter;
        door.drop_file_image[FLAG_BYTE] = c;
    }
    if (c != ' ') set_local_attribute(WARNING_ATTRIBUTE);
    local_write_cell(c);
}

uint8_t flag_key_letter()
{
    if (door.sysop_flag_key == 0) return 'N';
    if (door.sysop_flag_key == 1) return 'X';
    return 0;
}

void draw_main_page()
{
    format_clock(door.clock_text);
    compose_row_24();
    compose_row_25();
    local_put_status_text(door.status_text_1);
    local_put_status_text(door.status_text_2);
    show_sysop_flag(0);
}

void draw_hot_key_page()
{
    local_put_status_text(" Alt ->  N=Next X=DOS H=Com port status");
    put_at(25, 3, " F3=Print F4=Page F5=Shell F7=CallAlarm F8=Exit Door F9=Screen F10=Chat");
}

// A label and a value from the session, the value cut so that the item
// cannot reach past column 80.
void put_item(int16_t row, int16_t column, const char* label, const char* value)
{
    char item[32] = {};
    uint16_t room = static_cast<uint16_t>(81 - column);
    if (room > sizeof item - 1) room = sizeof item - 1;
    append_shown(item, label, room);
    append_shown(item, value, room);
    put_at(row, column, item);
}

void put_warning(int16_t row, int16_t column, const char* text)
{
    set_local_attribute(WARNING_ATTRIBUTE);
    put_at(row, column, text);
    set_local_attribute(STATUS_ATTRIBUTE);
}

void put_digits(int16_t row, int16_t column, const char* label_template, uint16_t first,
                uint16_t second)
{
    char text[15];
    text_copy(text, label_template, sizeof text - 1);
    text[6] = first != 0 ? '1' : '0';
    text[13] = second != 0 ? '1' : '0';
    put_at(row, column, text);
}

void draw_port_page()
{
    line_status();
    put_item(24, local_cursor_column(), " DTE Baud: ", door.port_speed);
    put_at(24, 20, door.error_correcting != 0 ? " ErrCorr: Yes" : " ErrCorr: No");
    put_digits(24, 50, " CTS:   DCD:  ", door.tx_blocked == 0, door.dcd_state);
    if ((door.tqueue_overflows & 0xFF) != 0) put_warning(24, 67, "TQUEUE FULL");
    put_item(25, 3, " Carrier : ", door.connect_speed);
    const char* uart = door.tx_burst == 15 ? " Uart   : 16550A FIFO enabled" : " Uart   : 8250/16450";
    put_at(25, 20, speed_is_local(door.connect_speed) ? " Uart   : N/A" : uart);
    put_digits(25, 50, " DSR:   DTR:  ", door.dsr_state, door.dtr_state);
    if (door.xoff_paused) put_warning(25, 67, "FLOW");
}

// 80 blanks on row 24 and 79 on row 25 through the cursor advance; the last
// cell is written without advancing, which would scroll the screen.
void draw_blank_page()
{
    set_local_attribute(STATUS_ATTRIBUTE);
    put_at(24, 1, door.blank_line);
    put_at(25, 1, door.blank_line + 1);
    bios_write_blank();
}

bool may_redraw()
{
    return door.status_drawing != 1 && door.local_display == 1 && door.status_line_off != 1;
}

}  // namespace

void draw_status()
{
    if (door.status_line_off == 1) return;
    int16_t row = local_cursor_row();
    int16_t column = local_cursor_column();
    int16_t attribute = local_attribute();
    door.status_drawing = 1;
    open_status_area();
    if (door.status_page != BLANK_PAGE) draw_node_prefix();
    switch (door.status_page) {
    case HOT_KEY_PAGE:
        draw_hot_key_page();
        break;
    case PORT_PAGE:
        draw_port_page();
        break;
    case FLAG_PAGE:
        door.status_page = MAIN_PAGE;
        show_sysop_flag(flag_key_letter());
        break;
    case BLANK_PAGE:
        draw_blank_page();
        break;
    default:
        door.status_page = MAIN_PAGE;
        draw_main_page();
        break;
    }
    close_status_area();
    set_local_cursor(row, column);
    set_local_attribute(attribute);
}

void redraw_status()
{
    if (may_redraw()) {
        door.status_page = MAIN_PAGE;
        draw_status();
        door.status_drawing = 0;
    }
    door.minute_tick = 0;
}

void blank_status()
{
    if (may_redraw()) {
        uint16_t page = door.status_page;
        door.status_page = BLANK_PAGE;
        draw_status();
        door.status_page = page;
        door.status_drawing = 0;
    }
    door.minute_tick = 0;
}

void status_help_key()
{
    if (door.status_drawing == 1 || door.local_display != 1) return;
    blank_status();
    door.status_page = static_cast<uint16_t>(door.status_page + 1);
    draw_status();
    door.status_drawing = 0;
}

void set_sysop_flag(uint16_t key)
{
    door.sysop_flag_key = key;
    // The flag cell itself is drawn only with the display on; without this
    // test the node prefix would appear alone on a screen the sysop blanked.
    if (door.status_drawing == 1 || door.local_display != 1) return;
    door.status_page = FLAG_PAGE;
    draw_status();
    door.status_drawing = 0;
}

void toggle_printer()
{
    door.printer_on = toggle_drop_flag(door.printer_on, 2);
    redraw_status();
}

void toggle_page_bell()
{
    door.page_bell_on = toggle_drop_flag(door.page_bell_on, 4);
    redraw_status();
}

void toggle_caller_alarm()
{
    door.caller_alarm_on = toggle_drop_flag(door.caller_alarm_on, 6);
    door.bell_muted = door.caller_alarm_on;
    redraw_status();
}

void toggle_local_display()
{
    door.local_display = toggle_drop_flag(door.local_display, 0);
    if (door.local_display == 0) {
        clear_local_screen();
        return;
    }
    set_local_cursor(1, 1);
    local_console_text(door.prompt_texts[0]);
    blank_status();
    redraw_status();
}

// The image holds each toggle as "-1" or " 0", so door closing hands the
// sysop's choice back to the BBS.
uint16_t toggle_drop_flag(uint16_t flag, uint16_t offset)
{
    uint16_t now_on = flag == 0 ? 1 : 0;
    if (image_exists() && offset + 1 < door.drop_file_size) {
        door.drop_file_image[offset] = now_on ? '-' : ' ';
        door.drop_file_image[offset + 1] = now_on ? '1' : '0';
    }
    return now_on;
}
