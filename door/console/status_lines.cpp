// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/console/status_lines.h"

void draw_status()
{
}

void redraw_status()
{
}

void blank_status()
{
}

void status_help_key()
{
}

void set_sysop_flag(uint16_t key)
{
    (void)key;
}

void toggle_printer()
{
}

void toggle_page_bell()
{
}

void toggle_caller_alarm()
{
}

void toggle_local_display()
{
}

uint16_t toggle_drop_flag(uint16_t flag, uint16_t offset)
{
    (void)flag;
    (void)offset;
    return 0;
}
