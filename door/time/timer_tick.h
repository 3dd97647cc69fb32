// The INT 08h hook: timer seconds and minutes, the inactivity watch, the
// carrier watch and the warning beep.
#ifndef TOLVARIN_DOOR_TIME_TIMER_TICK_H
#define TOLVARIN_DOOR_TIME_TIMER_TICK_H

#include <stdint.h>
#include "pc/pc.h"

// Kept by the tick handler itself, not in DoorSession.
struct TimerState {
    uint16_t timer_suspended = 0;
    uint16_t tick_in_second = 0;
    uint8_t minute_tick_seconds = 0;
    uint16_t beep_on = 0;
    uint16_t beep_ticks_left = 4;
    uint16_t carrier_countdown = 10;
    uint16_t no_carrier_samples = 0;
};

extern TimerState timer_state;

void timer_tick_handler(Registers& registers);
void install_timer_handler();
void remove_timer_handler();
void start_beep();
// Ends a beep at once instead of at its fourth tick; for when the ticks that
// would end it are held back.
void end_beep();
void speaker_off();

#endif
