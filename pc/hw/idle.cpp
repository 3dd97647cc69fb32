#include "pc/hw/idle.h"

#include <algorithm>

#include "pc/hw/clock.h"
#include "pc/hw/io_bus.h"
#include "pc/hw/pit.h"

namespace pc::idle {
namespace {

int empty_checks = 0;

}  // namespace

void reset() { empty_checks = 0; }

void note_work() { empty_checks = 0; }

void note_empty_key_check()
{
    if (++empty_checks > empty_checks_before_idling) wait_for_event(bus::no_event);
}

uint64_t next_event_us()
{
    return std::min({pit::next_tick_us(), clock::next_action_us(), bus::next_device_event()});
}

void wait_for_event(uint64_t deadline_us) { clock::wait_until(std::min(deadline_us, next_event_us())); }

}  // namespace pc::idle
