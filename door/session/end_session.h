// The one way a session is ended: the flag that stops the waits, input loops
// and the file display, and the exit line's reason, set together.
//
// The timer handler ends sessions too (carrier loss, keyboard inactivity), so
// both fields change in one step with interrupts off: no tick can fall between
// them and pair one cause's flag with another's reason. Of several causes
// before closing the last one counts: its reason is the one the exit line
// names. Closing itself turns a line that is gone into a lost carrier.
#ifndef TOLVARIN_DOOR_SESSION_END_SESSION_H
#define TOLVARIN_DOOR_SESSION_END_SESSION_H

#include "door/session/door_session.h"

void end_session(ExitReason reason);

// Ctrl-Break, no carrier at opening and a line that died while sending give
// no reason of their own: the reason stays what it was.
void end_session_keeping_reason();

#endif
