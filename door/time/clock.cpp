// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/time/clock.h"

void format_date(char* buffer)
{
    (void)buffer;
}

void format_clock(char* buffer)
{
    (void)buffer;
}

int16_t parse_hhmm(const char* text)
{
    (void)text;
    return 0;
}

void delay_seconds(uint16_t seconds)
{
    (void)seconds;
}
