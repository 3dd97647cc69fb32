// BIOS keyboard service, INT 16h, on a queue of key words (scan code high,
// character low).
//
//   AH=00h  wait for a key and take it -> AX key word; interrupts are
//           enabled and delivered while it waits
//   AH=01h  look at the next key       -> ZF set when none, else ZF clear
//                                          and AX the key word, left queued
// Other functions leave the registers as they were.
#ifndef TOLVARIN_PC_BIOS_KEYBOARD_H
#define TOLVARIN_PC_BIOS_KEYBOARD_H

#include <cstddef>
#include <cstdint>

#include "pc/pc.h"

namespace pc::keyboard {

constexpr uint8_t vector = 0x16;

void install();
void handler(Registers& registers);
void push(uint16_t key_word);
size_t waiting();

}  // namespace pc::keyboard

#endif
