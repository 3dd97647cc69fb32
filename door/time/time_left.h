// Minutes left, BBS events and the caller's time allowance.
#ifndef TOLVARIN_DOOR_TIME_TIME_LEFT_H
#define TOLVARIN_DOOR_TIME_TIME_LEFT_H

#include <stdint.h>

int16_t minutes_in_door();
int16_t minutes_left_now();
void check_time_left();
void start_time_supervision();
void time_left_from_logon();
int16_t minutes_to_event();
void warn_time_adjusted();
void adjust_time_allowance(int16_t minutes);

#endif
