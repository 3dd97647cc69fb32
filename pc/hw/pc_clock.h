// The PC's clocks.
//
//   real     the host's monotonic clock, sampled at every
//            moments_per_sample-th moment and around every wait (reading it
//            is dearer than a few dozen entries, and nothing in between can
//            be late by more than a few hundred entries' work, a few µs); the
//            date and time of day are the host's local time. Once nobody can
//            see its timing (hurry.h) its waits jump as the virtual clock's
//            do, and it runs ahead of the host's by what they skipped; the
//            time of day stays the host's, as the sysop's log should show
//   virtual  for tests: every entry into the PC advances it by entry_quantum_us
//            and a wait jumps straight to its deadline, so minutes of idling
//            play out in milliseconds with every tick still delivered; the
//            date and time of day run from the configured start
//
// at_time actions run at the first entry at or after their time, earliest
// first, and count as events that idle waits wake for: to the bus they are
// a timed device, the first.
#ifndef TOLVARIN_PC_HW_PC_CLOCK_H
#define TOLVARIN_PC_HW_PC_CLOCK_H

#include <cstdint>
#include <functional>

#include "pc/config.h"
#include "pc/hw/moment.h"

namespace pc::clock {

constexpr uint64_t entry_quantum_us = 10;
// The real clock's moments come every entries_per_moment entries; it is read
// only at every moments_per_sample-th of them. An unpaced UART waits for
// moments, not µs: fewer moments would hold its transmitter back longer.
constexpr unsigned entries_per_moment = 64;
constexpr unsigned moments_per_sample = 4;

struct DateTime {
    int year, month, day, weekday;   // weekday 0 = Sunday
    int hour, minute, second, hundredths;
};

void reset(const Config& config);
bool is_virtual();
uint64_t now_us();                      // the time of the PC's latest entry or wait
// Every entry counts itself, and only an entry that comes to the end of the
// count looks beyond it: at the clock's moments (the virtual quantum, or a
// real moment now and then) and at the entry after device work fell due
// (look_next(true)), which is what the real clock's time could show
// before its next sample. count_entry says whether this entry looks, and
// look moves the clock on when it came to a moment. look_next(false) puts
// the next look at the moment again.
bool count_entry();
void look();
void look_next(bool at_next_entry);
void wait_until(uint64_t deadline_us);  // virtual: jump; real: Host::wait_until
void host_had_the_cpu();                // real: a long host call ended, sample now
// The clock's moments: it moves on at every entry on the virtual clock; the
// real one has a moment at every entries_per_moment-th entry and at every
// sample. Something that waits only for the clock to move on (an unpaced
// UART) counts these, and may have its work run again at the next one
// (bus::wake_at_next_moment).
Moment moment();
void add_action(uint64_t at_us, std::function<void()> action);
DateTime local_time();

}  // namespace pc::clock

#endif
