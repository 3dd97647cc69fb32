#include "pc/hw/idle.h"

#include <algorithm>

#include "pc/hw/pc_clock.h"
#include "pc/hw/cpu.h"
#include "pc/hw/io_bus.h"

namespace pc::idle {
namespace {

int empty_checks = 0;
uint64_t quiet_us = 0;
// The quiet time that makes the next access sleep: the first sleep of a
// quiet spell comes soon, the others after a whole turn.
uint64_t sleep_after_us = quiet_time_before_first_sleep_us;

}  // namespace

void reset() { note_work(); }

void note_work()
{
    empty_checks = 0;
    quiet_us = 0;
    sleep_after_us = quiet_time_before_first_sleep_us;
}

void note_interrupt() { empty_checks = 0; }

void note_empty_key_check()
{
    if (++empty_checks > empty_checks_before_idling) wait_for_event(bus::no_event);
}

void note_quiet_access()
{
    if (!clock::is_virtual()) quiet_us += quiet_access_us;
}

void pay_quiet_time()
{
    // A handler runs to its end and waits for nothing: the loop it
    // interrupted pays what it piled up, at its next access, unless the
    // handler's work (a byte for the transmitter) has made it busy again.
    // Most accesses find too little piled up, so that test comes first.
    if (quiet_us < sleep_after_us || cpu::serving_hardware_interrupt()) return;
    sleep_after_us = quiet_sleep_us;
    uint64_t from = clock::now_us();
    wait_for_event(from + std::max(quiet_us, quiet_sleep_us));
    uint64_t slept = clock::now_us() - from;
    quiet_us -= std::min(quiet_us, slept);
    // Whatever woke the PC (a character done, a tick) is taken in now, so
    // the access that follows sees it.
    cpu::enter();
}

uint64_t next_event_us() { return bus::next_event_us(); }

void wait_for_event(uint64_t deadline_us)
{
    bus::before_idle();
    clock::wait_until(std::min(deadline_us, next_event_us()));
}

}  // namespace pc::idle
