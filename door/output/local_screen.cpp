// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/output/local_screen.h"

void local_put_char(uint8_t c)
{
    (void)c;
}

void local_put_status_text(const char* text)
{
    (void)text;
}

void local_write_cell(uint8_t c)
{
    (void)c;
}

void local_advance()
{
}

void local_newline()
{
}

void local_console_text(const char* text)
{
    (void)text;
}

void set_local_cursor(int16_t row, int16_t column)
{
    (void)row;
    (void)column;
}

int16_t local_cursor_row()
{
    return 0;
}

int16_t local_cursor_column()
{
    return 0;
}

int16_t set_local_attribute(int16_t attribute)
{
    (void)attribute;
    return 0;
}

int16_t local_attribute()
{
    return 0;
}

void clear_local_screen()
{
}

void open_status_area()
{
}

void close_status_area()
{
}

void install_screen_guards()
{
}

void remove_screen_guards()
{
}
