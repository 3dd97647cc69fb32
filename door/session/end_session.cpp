#include "door/session/end_session.h"

#include "door/common/interrupts_off.h"

void end_session(ExitReason reason)
{
    InterruptsOff off;
    door.exit_reason = reason;
    door.session_ended = 1;
}

void end_session_keeping_reason()
{
    InterruptsOff off;
    door.session_ended = 1;
}
