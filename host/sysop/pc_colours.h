// The PC's text attributes in a terminal's colours: foreground 0-15 in the
// low nibble, background 0-7 in bits 4-6, blink in bit 7.
#ifndef TOLVARIN_HOST_SYSOP_PC_COLOURS_H
#define TOLVARIN_HOST_SYSOP_PC_COLOURS_H

#include <cstdint>

namespace host {

// How much colour the terminal can show the PC's sixteen with.
enum class Palette {
    sixteen,   // sixteen colours: bright foregrounds are colours 8-15
    eight,     // eight colours: bright foregrounds drawn bold
    none,      // monochrome: bright as bold, a coloured background as reverse
};
Palette palette_for(int colours, int colour_pairs);

// One attribute as the terminal library draws it. Colours are the library's
// numbers (COLOR_RED ...), -1 without colour.
struct CellLook {
    short foreground = -1;
    short background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};
CellLook look_of_attribute(uint8_t attribute, Palette palette);

// The colour pair that shows `look`: one for every foreground and
// background the palette has, white on black being the library's pair 0;
// 0 without colour.
short colour_pair_of(const CellLook& look, Palette palette);
// How many pairs colour_pair_of uses.
int colour_pairs_needed(Palette palette);

}  // namespace host

#endif
