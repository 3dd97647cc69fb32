// When the program is plainly idle, the PC gives the CPU back.
//
// A door waiting for a key polls: INT 16h 01h again and again, with nothing
// else between the checks. After a few empty checks in a row each further one
// waits for the next event (a tick, a key, a device's byte, a test action);
// any output, file or port work in between starts the count afresh, so a
// busy door that checks the keyboard after every chunk is never slowed.
//
// A door waiting for its line polls registers instead: the line status, the
// modem status, the interrupt enable, a modem control rewritten with what it
// already holds, a driver's status. An access that moves no byte, changes no
// setting and consumes no status is quiet. On the real clock every quiet
// access is taken to last as long as a pass of such a loop on the PC
// (quiet_access_us), and once that time has piled up the PC sleeps it off,
// waking early for the next event: a loop waiting for the transmitter costs
// a wake-up per character burst, and a loop that counts its passes as a
// time bound still lasts about what it would on the PC. The first sleep of a
// quiet spell comes soon, so a wait between two close events (an 8250's
// characters) spins little; every sleep lasts a long turn unless an event
// comes first, so a long wait wakes seldom. The virtual clock already charges
// every entry its quantum.
#ifndef TOLVARIN_PC_HW_IDLE_H
#define TOLVARIN_PC_HW_IDLE_H

#include <cstdint>

namespace pc::idle {

constexpr int empty_checks_before_idling = 4;
constexpr uint64_t quiet_access_us = 10;
constexpr uint64_t quiet_time_before_first_sleep_us = 500;
constexpr uint64_t quiet_sleep_us = 5000;   // the turn, and the time piled up before the next

void reset();
void note_work();
// An interrupt was delivered: an event came, so the key checks that follow
// look afresh before they wait again. It is no work of the door's own: a
// handler that finds nothing to do leaves a polling loop as quiet as it was.
void note_interrupt();
void note_empty_key_check();   // may wait for the next event
void note_quiet_access();
// Before a port access or driver call on the main line: sleep off the quiet
// time piled up.
void pay_quiet_time();
// The earliest coming event: the next tick, test action or device event.
uint64_t next_event_us();
// Wait until the next event or `deadline_us`, whichever comes first.
void wait_for_event(uint64_t deadline_us);

}  // namespace pc::idle

#endif
