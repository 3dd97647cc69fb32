// PC text attributes as the terminal's colours, for each kind of terminal.
#include <set>

#include <curses.h>

#include <gtest/gtest.h>

#include "host/pc_colours.h"

namespace {

using host::CellLook;
using host::Palette;

struct LookCase {
    uint8_t attribute;
    Palette palette;
    short foreground, background;
    bool bold, blink, reverse;
};

TEST(PcColours, AttributesBecomeTheTerminalsColours)
{
    const LookCase cases[] = {
        {0x07, Palette::sixteen, COLOR_WHITE, COLOR_BLACK, false, false, false},
        {0x1E, Palette::sixteen, COLOR_YELLOW + 8, COLOR_BLUE, false, false, false},   // yellow on blue
        {0x4F, Palette::sixteen, COLOR_WHITE + 8, COLOR_RED, false, false, false},
        {0x09, Palette::sixteen, COLOR_BLUE + 8, COLOR_BLACK, false, false, false},
        {0x36, Palette::sixteen, COLOR_YELLOW, COLOR_CYAN, false, false, false},       // brown on cyan
        {0x8C, Palette::sixteen, COLOR_RED + 8, COLOR_BLACK, false, true, false},       // blinking light red
        {0x70, Palette::sixteen, COLOR_BLACK, COLOR_WHITE, false, false, false},
        {0x1E, Palette::eight, COLOR_YELLOW, COLOR_BLUE, true, false, false},
        {0x25, Palette::eight, COLOR_MAGENTA, COLOR_GREEN, false, false, false},
        {0x0F, Palette::none, -1, -1, true, false, false},
        {0x70, Palette::none, -1, -1, false, false, true},
        {0xF1, Palette::none, -1, -1, false, true, true},
    };
    for (const LookCase& c : cases) {
        CellLook look = host::look_of_attribute(c.attribute, c.palette);
        SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attribute) << " palette "
                                        << int(c.palette));
        EXPECT_EQ(look.foreground, c.foreground);
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.bold, c.bold);
        EXPECT_EQ(look.blink, c.blink);
        EXPECT_EQ(look.reverse, c.reverse);
    }
}

TEST(PcColours, EveryColourCombinationHasAPairOfItsOwnWithinTheCount)
{
    for (Palette palette : {Palette::sixteen, Palette::eight}) {
        std::set<short> pairs;
        for (int attribute = 0; attribute < 128; ++attribute) {
            CellLook look = host::look_of_attribute(static_cast<uint8_t>(attribute), palette);
            short pair = host::colour_pair_of(look, palette);
            EXPECT_GE(pair, 0);
            EXPECT_LT(pair, host::colour_pairs_needed(palette));
            // The library's own pair 0 is white on black and cannot change.
            EXPECT_EQ(pair == 0, look.foreground == COLOR_WHITE && look.background == COLOR_BLACK);
            pairs.insert(pair);
        }
        EXPECT_EQ(pairs.size(), palette == Palette::sixteen ? 128u : 64u);
    }
    EXPECT_EQ(host::colour_pair_of(host::look_of_attribute(0x1E, Palette::none), Palette::none), 0);
}

TEST(PcColours, PaletteFollowsWhatTheTerminalOffers)
{
    struct {
        int colours, pairs;
        Palette expected;
    } cases[] = {
        {256, 65536, Palette::sixteen}, {16, 256, Palette::sixteen}, {16, 128, Palette::sixteen},
        {16, 127, Palette::eight}, {8, 64, Palette::eight}, {8, 63, Palette::none}, {0, 0, Palette::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::palette_for(c.colours, c.pairs), c.expected) << c.colours << " colours, " << c.pairs << " pairs";
    }
}

}  // namespace
