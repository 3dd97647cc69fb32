// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/time/timer_tick.h"

TimerState timer_state;

void timer_tick_handler(Registers& registers)
{
    (void)registers;
}

void install_timer_handler()
{
}

void remove_timer_handler()
{
}

void start_beep()
{
}

void speaker_off()
{
}
