// PC text attributes as the terminal's colours, for each kind of terminal.
#include <set>

#include <curses.h>

#include <gtest/gtest.h>

#include "host/sysop/pc_colours.h"
#include "support/case_name.h"

namespace {

using host::CellLook;
using host::Palette;

// One row of the attribute table: a PC attribute byte and a palette go in, the rest is the look
// expected back. The colours are curses numbers, with 8 added for a bright one when the palette
// has sixteen, and -1 when it has none.
struct LookCase {
    const char* name;
    uint8_t attribute;
    Palette palette;
    short foreground, background;
    bool bold, blink, reverse;
};

class PcColoursLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(PcColoursLook, AttributesBecomeTheTerminalsColours)
{
    const LookCase& c = GetParam();
    CellLook look = host::look_of_attribute(c.attribute, c.palette);
    // The attribute is cast to int because a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attribute) << " palette "
                                    << int(c.palette));
    EXPECT_EQ(look.foreground, c.foreground);
    EXPECT_EQ(look.background, c.background);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.blink, c.blink);
    EXPECT_EQ(look.reverse, c.reverse);
}

// PC and curses number the colours differently: 0x1E has foreground 14, which is brown (6) plus
// the bright bit, and curses calls brown COLOR_YELLOW, 3, so sixteen colours give 11 on
// COLOR_BLUE. With eight colours the bright bit turns into bold instead. With none, only bold,
// blink and reverse are left: 0xF1 keeps its blink, shows its white background as reverse and
// loses the blue.
INSTANTIATE_TEST_SUITE_P(
    Attributes, PcColoursLook,
    ::testing::Values(
        LookCase{"sixteen_white_on_black", 0x07, Palette::sixteen, COLOR_WHITE, COLOR_BLACK, false, false, false},
        LookCase{"sixteen_yellow_on_blue", 0x1E, Palette::sixteen, COLOR_YELLOW + 8, COLOR_BLUE, false, false, false},
        LookCase{"sixteen_bright_white_on_red", 0x4F, Palette::sixteen, COLOR_WHITE + 8, COLOR_RED, false, false,
                 false},
        LookCase{"sixteen_light_blue_on_black", 0x09, Palette::sixteen, COLOR_BLUE + 8, COLOR_BLACK, false, false,
                 false},
        LookCase{"sixteen_brown_on_cyan", 0x36, Palette::sixteen, COLOR_YELLOW, COLOR_CYAN, false, false, false},
        LookCase{"sixteen_blinking_light_red", 0x8C, Palette::sixteen, COLOR_RED + 8, COLOR_BLACK, false, true,
                 false},
        LookCase{"sixteen_black_on_white", 0x70, Palette::sixteen, COLOR_BLACK, COLOR_WHITE, false, false, false},
        LookCase{"eight_yellow_on_blue_is_bold_brown", 0x1E, Palette::eight, COLOR_YELLOW, COLOR_BLUE, true, false,
                 false},
        LookCase{"eight_magenta_on_green", 0x25, Palette::eight, COLOR_MAGENTA, COLOR_GREEN, false, false, false},
        LookCase{"none_bright_is_bold", 0x0F, Palette::none, -1, -1, true, false, false},
        LookCase{"none_black_on_white_is_reverse", 0x70, Palette::none, -1, -1, false, false, true},
        LookCase{"none_blinking_blue_on_white", 0xF1, Palette::none, -1, -1, false, true, true}),
    CaseName());

TEST(PcColours, EveryColourCombinationHasAPairOfItsOwnWithinTheCount)
{
    for (Palette palette : {Palette::sixteen, Palette::eight}) {
        std::set<short> pairs;
        // Bit 7 is blink, not colour, so 0 to 127 covers the 8 backgrounds with all 16
        // foregrounds.
        for (int attribute = 0; attribute < 128; ++attribute) {
            CellLook look = host::look_of_attribute(static_cast<uint8_t>(attribute), palette);
            short pair = host::colour_pair_of(look, palette);
            EXPECT_GE(pair, 0);
            EXPECT_LT(pair, host::colour_pairs_needed(palette));
            // The library's own pair 0 is white on black and cannot change.
            EXPECT_EQ(pair == 0, look.foreground == COLOR_WHITE && look.background == COLOR_BLACK);
            pairs.insert(pair);
        }
        // A smaller set would mean that two combinations share a pair. Sixteen colours give 16 x 8
        // = 128; with eight, 0x07 and 0x0F differ only in bold and share one, which leaves 8 x 8 =
        // 64.
        EXPECT_EQ(pairs.size(), palette == Palette::sixteen ? 128u : 64u);
    }
    // Without colours the look holds -1 for both, and the answer must still be a pair number
    // curses accepts.
    EXPECT_EQ(host::colour_pair_of(host::look_of_attribute(0x1E, Palette::none), Palette::none), 0);
}

struct PaletteCase {
    const char* name;
    int colours, pairs;
    Palette expected;
};

class PcColoursPalette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PcColoursPalette, PaletteFollowsWhatTheTerminalOffers)
{
    const PaletteCase& c = GetParam();
    EXPECT_EQ(host::palette_for(c.colours, c.pairs), c.expected) << c.colours << " colours, " << c.pairs << " pairs";
}

// A palette is chosen only when both counts suffice, with 128 pairs for sixteen colours and 64 for
// eight. The rows one short, 127 and 63, drop to the next lower palette although the colours
// themselves are there.
INSTANTIATE_TEST_SUITE_P(Terminals, PcColoursPalette,
                         ::testing::Values(PaletteCase{"colours_256", 256, 65536, Palette::sixteen},
                                           PaletteCase{"colours_16_pairs_256", 16, 256, Palette::sixteen},
                                           PaletteCase{"colours_16_pairs_128", 16, 128, Palette::sixteen},
                                           PaletteCase{"colours_16_pairs_127", 16, 127, Palette::eight},
                                           PaletteCase{"colours_8_pairs_64", 8, 64, Palette::eight},
                                           PaletteCase{"colours_8_pairs_63", 8, 63, Palette::none},
                                           PaletteCase{"no_colours", 0, 0, Palette::none}),
                         CaseName());

}  // namespace
