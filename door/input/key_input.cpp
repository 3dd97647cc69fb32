// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/input/key_input.h"

uint16_t poll_key()
{
    return 0;
}

uint16_t poll_local_key()
{
    return 0;
}

uint16_t read_local_keyboard()
{
    return 0;
}

uint16_t poll_caller_key()
{
    return 0;
}

uint16_t key_is(uint16_t code)
{
    (void)code;
    return 0;
}

uint16_t enter_pressed()
{
    return 0;
}

uint16_t wait_key()
{
    return 0;
}

void set_inactivity_limits(uint16_t warn_minute, uint16_t disconnect_minute)
{
    (void)warn_minute;
    (void)disconnect_minute;
}

void reset_inactivity()
{
}
