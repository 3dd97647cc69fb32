// The 8254 timer and the speaker gate.
//
//   channel 0  fixed at the BIOS rate: 1193182 / 65536 Hz (about 18.2 a
//              second), raising IRQ 0 on every period
//   0x43       control word; for channel 2 (bits 7-6 = 10) the access mode in
//              bits 5-4 (11 = low byte then high byte) and the counter mode
//   0x42       channel 2 count, low then high byte (0 stands for 65536)
//   0x61       bit 0 gates channel 2, bit 1 lets its output reach the
//              speaker; the speaker sounds at 1193182 / count while both are
//              set. Reads give the bits written, with bit 4 (refresh)
//              toggling on every read and bit 5 the channel 2 output.
#ifndef TOLVARIN_PC_HW_PIT_H
#define TOLVARIN_PC_HW_PIT_H

#include <cstdint>

namespace pc::pit {

constexpr uint32_t input_hertz = 1193182;
constexpr uint32_t channel0_count = 65536;
constexpr uint16_t channel2_port = 0x42;
constexpr uint16_t control_port = 0x43;
constexpr uint16_t speaker_port = 0x61;

void install();
uint64_t next_tick_us();
bool speaker_on();
unsigned speaker_starts();

}  // namespace pc::pit

#endif
