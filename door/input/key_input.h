// The one non-blocking key poll over the local keyboard and the caller, and
// the door's heartbeat: each poll runs the time check and the status redraw.
#ifndef TOLVARIN_DOOR_INPUT_KEY_INPUT_H
#define TOLVARIN_DOOR_INPUT_KEY_INPUT_H

#include <stdint.h>

uint16_t poll_key();
// The same heartbeat for a wait that must leave the caller's type-ahead
// queued: a local key is thrown away, a caller's byte stays for later.
void poll_sysop_side();
uint16_t poll_local_key();
uint16_t read_local_keyboard();
uint16_t poll_caller_key();
uint16_t key_is(uint16_t code);
uint16_t enter_pressed();
uint16_t wait_key();
void set_inactivity_limits(uint16_t warn_minute, uint16_t disconnect_minute);
void reset_inactivity();

#endif
