#include <gtest/gtest.h>

#include "pc/pc.h"
#include "support/virtual_pc.h"

namespace {

constexpr uint64_t tick_us = 54925;

bool key_waiting()
{
    Registers r;
    r.ax = 0x0100;
    interrupt(0x16, r);
    return !r.zero;
}

void show(uint8_t c)
{
    Registers r;
    r.ax = 0x0200;
    r.dx = c;
    interrupt(0x21, r);
}

// On the virtual clock an idle wait shows as time jumping to the next tick,
// while work only costs its entries.
TEST(Idle, KeyChecksAloneWaitForEventsButWorkBetweenThemIsNeverSlowed)
{
    VirtualPc machine;
    for (int i = 0; i < 200; ++i) {
        show('.');
        EXPECT_FALSE(key_waiting());
    }
    EXPECT_LT(pc::now_us(), tick_us);

    for (int i = 0; i < 200; ++i) EXPECT_FALSE(key_waiting());
    EXPECT_GT(pc::now_us(), 20 * tick_us);
}

TEST(Idle, TheHostHearsWhenTheTimerVectorLeavesTheBiosAndComesBack)
{
    VirtualPc machine;
    InterruptVector bios = get_vector(0x08);
    set_vector(0x08, [](Registers&) {}, InterruptKind::HARDWARE);
    set_vector(0x08, bios);
    EXPECT_EQ(machine.host().hook_events, (std::vector<bool>{true, false}));
}

}  // namespace
