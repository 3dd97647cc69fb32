// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/time/time_left.h"

int16_t minutes_in_door()
{
    return 0;
}

int16_t minutes_left_now()
{
    return 0;
}

void check_time_left()
{
}

void start_time_supervision()
{
}

void time_left_from_logon()
{
}

int16_t minutes_to_event()
{
    return 0;
}

void warn_time_adjusted()
{
}

void adjust_time_allowance(int16_t minutes)
{
    (void)minutes;
}
