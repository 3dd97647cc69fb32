// The INT 08h hook: timer seconds and minutes, the inactivity watch, the
// carrier watch and the warning beep.
#ifndef TOLVARIN_DOOR_TIME_TIMER_TICK_H
#define TOLVARIN_DOOR_TIME_TIMER_TICK_H

#include <stdint.h>
#include "pc/pc.h"

void timer_tick_handler(Registers& registers);
void install_timer_handler();
void remove_timer_handler();
void start_beep();
// The sysop's side of it alone (local display on, bell not muted): the
// speaker starts and the fourth tick stops it; nothing waits for the tone.
void start_local_beep();
// Ends a beep at once instead of at its fourth tick; for when the ticks that
// would end it are held back.
void end_beep();
void speaker_off();
uint16_t beep_sounding();

// The sysop's shell holds the tick's work back (ticks are only passed on)
// until line closing or the shell's return resumes it.
void suspend_timer();
void resume_timer();
uint16_t timer_suspended();

// The carrier watch's pace: a sample is due every ninth tick (the tenth after
// a reset), and the line counts as lost after ten samples without carrier.
uint16_t carrier_sample_due();
uint16_t count_sample_without_carrier();   // the count so far, this one included
uint16_t samples_without_carrier();

// The tick handler's own counts and the vector it replaced back to their
// start values (kit_reset).
void timer_tick_reset();

#endif
