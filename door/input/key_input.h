// The caller's side of the keys and the inactivity count that every key
// starts afresh. The door's one key poll over both sides is the heartbeat
// (door/session/heartbeat.h).
#ifndef TOLVARIN_DOOR_INPUT_KEY_INPUT_H
#define TOLVARIN_DOOR_INPUT_KEY_INPUT_H

#include <stdint.h>

uint16_t poll_caller_key();
void set_inactivity_limits(uint16_t warn_minute, uint16_t disconnect_minute);
void reset_inactivity();

#endif
