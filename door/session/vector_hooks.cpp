#include "door/session/vector_hooks.h"

#include "door/output/local_screen.h"
#include "door/session/door_session.h"
#include "door/session/end_session.h"
#include "door/time/timer_tick.h"

static InterruptVector previous_ctrl_break_handler;

void ctrl_break_handler(Registers& registers)
{
    // Ctrl-Break ends the session the orderly way, never the program.
    (void)registers;
    end_session_keeping_reason();
}

void hook_session_vectors()
{
    install_timer_handler();
    if (door.status_line_off == 0) install_screen_guards();
    previous_ctrl_break_handler = get_vector(0x23);
    set_vector(0x23, ctrl_break_handler, InterruptKind::SOFTWARE);
    door.vectors_hooked = 1;
}

void unhook_session_vectors()
{
    if ((door.vectors_hooked & 1) != 0) {
        disable_interrupts();
        remove_timer_handler();
        enable_interrupts();
        // The guards go whether or not the status lines were switched off
        // meanwhile: a hook left behind would outlive the program.
        remove_screen_guards();
        set_vector(0x23, previous_ctrl_break_handler);
        door.vectors_hooked = 0;
    }
    enable_interrupts();
    speaker_off();
}

void vector_hooks_reset() { previous_ctrl_break_handler = InterruptVector{}; }
