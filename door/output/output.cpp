// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/output/output.h"

const char* const colour_sequences[17] = {};

void put_text(const char* text)
{
    (void)text;
}

void put_ansi_text(const char* text)
{
    (void)text;
}

void put_char(uint8_t byte)
{
    (void)byte;
}

void put_local_text(const char* text)
{
    (void)text;
}

void put_remote_text(const char* text)
{
    (void)text;
}

void put_newline()
{
}

void set_colour(int16_t colour)
{
    (void)colour;
}

void set_ansi(uint16_t flag)
{
    (void)flag;
}

void move_cursor(int16_t row, int16_t column)
{
    (void)row;
    (void)column;
}

void clear_to_eol()
{
}

void clear_line(int16_t row)
{
    (void)row;
}

void clear_screen()
{
}

void erase_back(int16_t count)
{
    (void)count;
}
