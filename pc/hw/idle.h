// When the program is plainly idle, the PC gives the CPU back.
//
// A door waiting for a key polls: INT 16h 01h again and again, with nothing
// else between the checks. After a few empty checks in a row each further one
// waits for the next event (a tick, a key, a device's byte, a test action);
// any output, file or port work in between starts the count afresh, so a
// busy door that checks the keyboard after every chunk is never slowed.
#ifndef TOLVARIN_PC_HW_IDLE_H
#define TOLVARIN_PC_HW_IDLE_H

#include <cstdint>

namespace pc::idle {

constexpr int empty_checks_before_idling = 4;

void reset();
void note_work();
void note_empty_key_check();   // may wait for the next event
// The earliest coming event: the next tick, test action or device event.
uint64_t next_event_us();
// Wait until the next event or `deadline_us`, whichever comes first.
void wait_for_event(uint64_t deadline_us);

}  // namespace pc::idle

#endif
