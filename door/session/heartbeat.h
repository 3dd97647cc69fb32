// The door's heartbeat. Every wait and input loop of the kit calls poll_key
// (or poll_sysop_side where the caller's type-ahead must stay queued), so
// whatever the door is waiting for, each beat:
//
//   1. runs the time check: the minutes left go into a PCBOARD.SYS image,
//      and a caller whose time is used up has his session ended;
//   2. redraws the sysop's status lines once the timer has counted a minute;
//   3. reads the local keyboard: the sysop's function and Alt keys act here
//      (shell, chat, the status pages, ending the session), and any local key
//      starts the inactivity count afresh;
//   4. only then takes a key from the caller.
//
// A beat never blocks; the waits between beats are the callers' own.
#ifndef TOLVARIN_DOOR_SESSION_HEARTBEAT_H
#define TOLVARIN_DOOR_SESSION_HEARTBEAT_H

#include <stdint.h>

// One beat; the key it found (local first), 0 for none.
uint16_t poll_key();
// The same beat for a wait that must leave the caller's type-ahead queued: a
// local key is thrown away, a caller's byte stays for later.
void poll_sysop_side();
// The local keyboard alone, without the time check and the redraw.
uint16_t poll_local_key();
// 0 nothing, 1 a plain key, 2 an extended key the sysop keys did not take;
// the key is left in last_local_key.
uint16_t read_local_keyboard();

uint16_t key_is(uint16_t code);
uint16_t enter_pressed();
// Beats until a key comes or the session ends (then 1).
uint16_t wait_key();
// Waits the given time, then beats once: the step of the kit's timed waits.
void wait_then_beat(uint16_t milliseconds);

#endif
