// BIOS timer tick, INT 08h, on IRQ 0: counts the ticks since midnight (as the
// BIOS data area keeps them, wrapping after 1800B0h), calls the user tick
// INT 1Ch and sends the non-specific end of interrupt to the master 8259.
// Host::door_hooks hears when the vector leaves the BIOS and comes back.
#ifndef TOLVARIN_PC_BIOS_TIMER_H
#define TOLVARIN_PC_BIOS_TIMER_H

#include <cstdint>

#include "pc/pc.h"

namespace pc::bios_timer {

constexpr uint8_t vector = 0x08;
constexpr uint8_t user_tick_vector = 0x1C;
constexpr uint32_t ticks_per_day = 0x1800B0;

// Watches its vector from then on: the host learns when someone other than
// the BIOS takes the tick (the door opened) and when the BIOS has it back.
void install();
void handler(Registers& registers);
uint32_t ticks_since_midnight();

}  // namespace pc::bios_timer

#endif
