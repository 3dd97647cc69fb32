#include <gtest/gtest.h>

#include "pc/hw/idle.h"
#include "pc/hw/pic.h"
#include "pc/pc.h"
#include "support/scripted_line.h"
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

// On the real clock a loop that only polls piles up quiet time and sleeps
// it off at its next access. An interrupt that comes meanwhile is no part
// of that loop: its handler must not sleep for it, or an unpaced UART's
// transmit-empty interrupt would wait a whole turn for nothing.
class WaitCountingHost : public RecordingHost {
public:
    void wait_until(uint64_t) override { ++waits; }
    int waits = 0;
};

std::shared_ptr<WaitCountingHost> waiting_host;
int waits_inside_the_handler = 0;

void handler_reading_a_port(Registers&)
{
    int before = waiting_host->waits;
    (void)in_byte(0x2E0);
    waits_inside_the_handler += waiting_host->waits - before;
    out_byte(0x20, 0x63);
}

TEST(Idle, AnInterruptHandlerLeavesTheQuietTimeToTheLoopItInterrupted)
{
    waiting_host = std::make_shared<WaitCountingHost>();
    waits_inside_the_handler = 0;
    VirtualPc machine([](pc::Config& config) {
        config.virtual_clock = false;
        config.host = waiting_host;
    });
    set_vector(0x0B, handler_reading_a_port, InterruptKind::HARDWARE);
    out_byte(0x21, static_cast<uint8_t>((in_byte(0x21) | 0x01) & ~0x08));   // IRQ 3 open, no ticks
    out_byte(0x2E0, 0);   // a write to nobody's port counts as work: the quiet time starts afresh
    // Just short of the turn: the loop's next access would sleep.
    for (uint64_t i = 0; i < pc::idle::quiet_time_before_first_sleep_us / pc::idle::quiet_access_us; ++i)
        (void)in_byte(0x2E0);
    int loop_waits = waiting_host->waits;
    pc::pic::set_irq_line(3, true);
    enable_interrupts();   // delivered here
    pc::pic::set_irq_line(3, false);
    EXPECT_EQ(waits_inside_the_handler, 0);
    EXPECT_EQ(waiting_host->waits, loop_waits);
    (void)in_byte(0x2E0);   // the loop's next access pays
    EXPECT_EQ(waiting_host->waits, loop_waits + 1);
    waiting_host.reset();
}

TEST(Idle, TheHostHearsWhenTheTimerVectorLeavesTheBiosAndComesBack)
{
    VirtualPc machine;
    InterruptVector bios = get_vector(0x08);
    set_vector(0x08, [](Registers&) {}, InterruptKind::HARDWARE);
    set_vector(0x08, bios);
    EXPECT_EQ(machine.host().hook_events, (std::vector<bool>{true, false}));
}

// Asking when the next event comes is a question: it moves no byte and
// pushes out nothing a line batched. The wait itself has the lines push out
// first, so an echo never waits for the wait.
class FlushCountingLine : public ScriptedLine {
public:
    void flush() override { ++flushes; }
    int flushes = 0;
};

TEST(Idle, AskingForTheNextEventChangesNothingButAWaitFlushesTheLines)
{
    auto line = std::make_shared<FlushCountingLine>();
    VirtualPc machine([&](pc::Config& config) { config.com[0].line = line; });
    uint64_t next = pc::idle::next_event_us();
    EXPECT_EQ(pc::idle::next_event_us(), next);
    EXPECT_EQ(line->flushes, 0);
    pc::idle::wait_for_event(pc::now_us() + 1000);
    EXPECT_EQ(line->flushes, 1);
}

// A line whose news waits on the host's side names a spell: while the PC is
// busy it is looked at once a spell, however many entries the door makes
// meanwhile (a look is a socket read), and at the first entry after an idle
// wait, so that whatever woke the PC is taken at once.
class LookCountingLine : public ScriptedLine {
public:
    static constexpr uint64_t spell_us = 200;
    uint64_t look_at_host() override
    {
        ++looks;
        return spell_us;
    }
    int looks = 0;
};

TEST(Idle, ALineIsLookedAtOnceASpellWhileBusyAndAtOnceAfterAWait)
{
    auto line = std::make_shared<LookCountingLine>();
    VirtualPc machine([&](pc::Config& config) { config.com[0].line = line; });
    constexpr uint16_t com1_scratch = 0x3FF;
    constexpr uint64_t busy_us = 50 * LookCountingLine::spell_us;
    in_byte(com1_scratch);
    int before = line->looks;
    uint64_t start = pc::now_us();
    while (pc::now_us() < start + busy_us) in_byte(com1_scratch);
    EXPECT_NEAR(line->looks - before, static_cast<int>(busy_us / LookCountingLine::spell_us), 1);

    pc::idle::wait_for_event(pc::now_us() + 100000);
    int after_wait = line->looks;
    in_byte(com1_scratch);
    EXPECT_EQ(line->looks, after_wait + 1);
}

// A line that may change at any moment is looked at at every entry, and an
// unpaced UART offers a refused byte again at every step; both at once are
// still one step, so the line is offered the byte once an entry (each offer
// is a write the host makes).
class RefusingLine : public ScriptedLine {
public:
    size_t transmit(const uint8_t*, size_t) override
    {
        ++offers;
        return 0;
    }
    int offers = 0;
};

TEST(Idle, ARefusedByteIsOfferedOnceAnEntry)
{
    auto line = std::make_shared<RefusingLine>();
    VirtualPc machine([&](pc::Config& config) {
        config.com[0].line = line;
        config.com[0].paced = false;
    });
    constexpr uint16_t com1 = 0x3F8;
    out_byte(com1, 'x');
    int before = line->offers;
    constexpr int entries = 100;
    for (int i = 0; i < entries; ++i) in_byte(com1 + 7);
    EXPECT_GE(line->offers - before, entries - 1);
    EXPECT_LE(line->offers - before, entries + 1);
}

}  // namespace
