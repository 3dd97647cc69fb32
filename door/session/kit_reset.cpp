#include "door/session/kit_reset.h"

#include "door/console/sysop_keys.h"
#include "door/input/choices.h"
#include "door/input/line_input.h"
#include "door/output/local_screen.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "door/session/vector_hooks.h"
#include "door/time/timer_tick.h"

void kit_reset()
{
    door_session_reset();
    timer_tick_reset();
    local_screen_reset();
    port_driver_reset();
    sysop_keys_reset();
    line_input_reset();
    vector_hooks_reset();
    choices_reset();
}
