#include "door/output/output.h"

#include "door/common/text.h"
#include "door/output/local_screen.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"

// Indexed by colour number: 0 reset, 1-15 the PC text colours, 16 black on
// grey. Entry 1 alone sets a background and no reset.
const char* const colour_sequences[17] = {
    "\x1B[0m",    "\x1B[34;40m", "\x1B[0;32m", "\x1B[0;36m", "\x1B[0;31m", "\x1B[0;35m",
    "\x1B[0;33m", "\x1B[0;37m",  "\x1B[1;30m", "\x1B[1;34m", "\x1B[1;32m", "\x1B[1;36m",
    "\x1B[1;31m", "\x1B[1;35m",  "\x1B[1;33m", "\x1B[1;37m", "\x1B[0;30;47m",
};

static const int16_t light_grey = 7;

// Once the session has ended the caller gets closing's lines and nothing
// else: what the door still outputs on its way out (the Enter prompt after
// a text cut short, a page, an echo) would come before the exit line, and
// at a full queue only in part, an escape sequence cut in two.
static bool ended_outside_closing()
{
    return door.session_ended == 1 && door.closing != 1;
}

void put_text(const char* text)
{
    put_local_text(text);
    put_remote_text(text);
}

void put_ansi_text(const char* text)
{
    if (door.local_display == 1) local_console_text(text);
    put_remote_text(text);
}

void put_char(uint8_t byte)
{
    if (door.local_display == 1) local_put_char(byte);
    if (!ended_outside_closing()) send_byte(byte);
}

void put_local_text(const char* text)
{
    if (door.local_display != 1) return;
    for (; *text != 0; ++text) local_put_char(static_cast<uint8_t>(*text));
}

void put_remote_text(const char* text)
{
    if (door.caller_line_lost == 0 && !ended_outside_closing()) send_string(text);
}

void put_newline()
{
    put_text("\r\n");
}

void set_colour(int16_t colour)
{
    if ((door.caller_colour & 1) == 0 || colour < 0 || colour > 16) colour = light_grey;
    set_local_attribute(colour);
    // The local screen follows the colour even when the caller's terminal
    // takes none, so the sysop always sees what the door chose.
    if (door.caller_colour != 0) put_ansi_text(colour_sequences[colour]);
    else local_console_text(colour_sequences[colour]);
}

void set_ansi(uint16_t flag)
{
    door.caller_ansi = flag;
}

void move_cursor(int16_t row, int16_t column)
{
    if (door.caller_ansi == 0 || row < 1 || row > 25 || column < 1 || column > 80) return;
    char* sequence = reinterpret_cast<char*>(door.ansi_scratch);
    sequence[0] = '\x1B';
    sequence[1] = '[';
    uint16_t n = 2;
    n = static_cast<uint16_t>(n + format_decimal(row, sequence + n));
    sequence[n++] = ';';
    n = static_cast<uint16_t>(n + format_decimal(column, sequence + n));
    sequence[n++] = 'H';
    sequence[n] = 0;
    put_ansi_text(sequence);
}

void clear_to_eol()
{
    if (door.caller_ansi != 0) put_ansi_text("\x1B[K");
}

void clear_line(int16_t row)
{
    if (door.caller_ansi == 0) return;
    move_cursor(row, 1);
    clear_to_eol();
}

void clear_screen()
{
    if (door.session_ended == 1) return;
    if (door.caller_ansi != 0) {
        put_ansi_text("\x1B[2J");
        return;
    }
    put_remote_text("\f");
    // The local screen is cleared the ANSI way whatever the caller takes;
    // the screen guard keeps the clear inside the caller window.
    local_console_text("\x1B[2J");
}

void erase_back(int16_t count)
{
    for (int16_t i = 0; i < count; ++i) put_text("\b \b");
}
