/*
 * Takes a PC attribute to a terminal's colours: palette_for picks the richest palette the terminal
 * has both colours and pairs for, look_of_attribute splits the attribute byte to suit it, and
 * colour_pair_of numbers the two colours of the look. One palette must go through all the steps,
 * since it decides how many pairs each background takes up.
 */
#include "host/sysop/pc_colours.h"

#include <curses.h>

namespace host {
namespace {

// The PC numbers its colours blue-green-red from bit 0; the terminal's
// numbers run red-green-blue.
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int foregrounds(Palette palette) { return palette == Palette::sixteen ? 16 : 8; }

}  // namespace

Palette palette_for(int colours, int colour_pairs)
{
    // Both counts must suffice: sixteen foregrounds on eight backgrounds need 128 pairs, so a
    // terminal with 16 colours but 64 pairs gets the palette of eight.
    if (colours >= 16 && colour_pairs >= colour_pairs_needed(Palette::sixteen)) return Palette::sixteen;
    if (colours >= 8 && colour_pairs >= colour_pairs_needed(Palette::eight)) return Palette::eight;
    return Palette::none;
}

CellLook look_of_attribute(uint8_t attribute, Palette palette)
{
    CellLook look;
    int foreground = attribute & 0x07;
    int background = attribute >> 4 & 0x07;
    bool bright = (attribute & 0x08) != 0;
    look.blink = (attribute & 0x80) != 0;
    switch (palette) {
    case Palette::sixteen:
        // 0x1E is foreground 6, bright, on background 1: yellow 3 + 8 = 11 on blue 4, which
        // colour_pair_of makes pair 4 * 16 + 11 = 75.
        look.foreground = static_cast<short>(curses_colour[foreground] + (bright ? 8 : 0));
        look.background = curses_colour[background];
        break;
    case Palette::eight:
        look.foreground = curses_colour[foreground];
        look.background = curses_colour[background];
        look.bold = bright;
        break;
    case Palette::none:
        look.bold = bright;
        look.reverse = background != 0;
        break;
    }
    return look;
}

short colour_pair_of(const CellLook& look, Palette palette)
{
    if (palette == Palette::none) return 0;
    // Pair 0 is the library's fixed white on black; black on black takes
    // the number white on black would have had.
    int pair = look.background * foregrounds(palette) + look.foreground;
    // 0x07 works out as 7 and takes pair 0, 0x00 works out as 0 and takes pair 7, so no two looks
    // with different colours share a number.
    if (pair == 0) return COLOR_WHITE;
    if (pair == COLOR_WHITE) return 0;
    return static_cast<short>(pair);
}

int colour_pairs_needed(Palette palette)
{
    return palette == Palette::none ? 0 : 8 * foregrounds(palette);
}

}  // namespace host
