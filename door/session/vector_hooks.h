// The interrupt vectors a session takes over from line opening to line
// closing, in local sessions too: the timer tick, the screen guards and
// Ctrl-Break.
#ifndef TOLVARIN_DOOR_SESSION_VECTOR_HOOKS_H
#define TOLVARIN_DOOR_SESSION_VECTOR_HOOKS_H

#include "pc/pc.h"

void hook_session_vectors();
// Gives the vectors back, then enables interrupts and silences the speaker.
void unhook_session_vectors();
void ctrl_break_handler(Registers& registers);
// Forgets the replaced Ctrl-Break vector (kit_reset).
void vector_hooks_reset();

#endif
