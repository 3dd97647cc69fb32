#include <gtest/gtest.h>

#include <vector>

#include "pc/pc.h"
#include "pc/hw/pic.h"
#include "support/case_name.h"
#include "support/scripted_line.h"
#include "support/virtual_pc.h"

namespace {

int ticks = 0;
InterruptVector bios_tick;

void counting_tick(Registers& r)
{
    ++ticks;
    EXPECT_FALSE(interrupts_enabled());
    chain_to(bios_tick, r);
}

void hook_timer()
{
    ticks = 0;
    bios_tick = get_vector(0x08);
    set_vector(0x08, counting_tick, InterruptKind::HARDWARE);
}

TEST(TimerInterrupt, ArrivesAbout1092TimesInAMinute)
{
    VirtualPc machine;
    hook_timer();
    delay_ms(60000);
    EXPECT_NEAR(ticks, 1092, 1);
    EXPECT_TRUE(interrupts_enabled());
}

TEST(TimerInterrupt, WaitsWhileTheFlagIsClearedThenArrivesOnce)
{
    VirtualPc machine;
    hook_timer();
    disable_interrupts();
    delay_ms(1000);
    EXPECT_EQ(ticks, 0);
    enable_interrupts();
    EXPECT_EQ(ticks, 1);   // the last tick's line is still high; the others were lost
    delay_ms(1000);
    EXPECT_NEAR(ticks, 1 + 18, 1);
}

// The timer holds its line high for half of each 54.9-ms period; a tick the
// CPU cannot take by then is lost with its line, as on the 8259.
struct TickWindowCase {
    const char* name;
    uint16_t flag_cleared_ms;   // from the start, the first tick at 54.9 ms
    int ticks_on_enable;
};

class TimerTickWindow : public testing::TestWithParam<TickWindowCase> {};

TEST_P(TimerTickWindow, ATickComesOnlyWhileItsLineIsHigh)
{
    VirtualPc machine;
    hook_timer();
    disable_interrupts();
    delay_ms(GetParam().flag_cleared_ms);
    enable_interrupts();
    EXPECT_EQ(ticks, GetParam().ticks_on_enable);
}

const TickWindowCase tick_window_cases[] = {
    {"BeforeTheFirstTick", 50, 0},
    {"InTheFirstHalfOfItsPeriod", 60, 1},
    {"AfterItsLineFell", 90, 0},
};
INSTANTIATE_TEST_SUITE_P(Windows, TimerTickWindow, ::testing::ValuesIn(tick_window_cases), CaseName());

TEST(TimerInterrupt, MaskedIrqWaitsUntilUnmasked)
{
    VirtualPc machine;
    hook_timer();
    uint8_t mask = in_byte(0x21);
    out_byte(0x21, static_cast<uint8_t>(mask | 0x01));
    delay_ms(500);
    EXPECT_EQ(ticks, 0);
    out_byte(0x21, mask);
    in_byte(0x21);
    EXPECT_EQ(ticks, 1);
}

std::vector<uint8_t> delivered;

template <uint8_t vector>
void record(Registers&)
{
    delivered.push_back(vector);
}

// Device IRQs on the master (3, 4) and the slave (10), with handlers that
// leave the end of interrupt to the test.
void prepare_devices()
{
    delivered.clear();
    set_vector(0x0B, record<0x0B>, InterruptKind::HARDWARE);
    set_vector(0x0C, record<0x0C>, InterruptKind::HARDWARE);
    set_vector(0x72, record<0x72>, InterruptKind::HARDWARE);
    out_byte(0x21, static_cast<uint8_t>((in_byte(0x21) | 0x01) & ~0x18));   // IRQ 3 and 4 open, timer shut
    out_byte(0xA1, static_cast<uint8_t>(in_byte(0xA1) & ~0x04));
}

// A device asks for service: a fresh rising edge, and the line held high
// until the device is served, as the 8259 needs it.
void raise(int irq)
{
    pc::pic::set_irq_line(irq, false);
    pc::pic::set_irq_line(irq, true);
}

uint8_t in_service(uint16_t command_port)
{
    out_byte(command_port, 0x0B);
    uint8_t value = in_byte(command_port);
    out_byte(command_port, 0x0A);
    return value;
}

TEST(InterruptControllers, FullyNestedPriorityWithSpecificAndNonSpecificEoi)
{
    VirtualPc machine;
    prepare_devices();
    using Vectors = std::vector<uint8_t>;
    disable_interrupts();
    raise(4);
    raise(3);
    enable_interrupts();
    EXPECT_EQ(delivered, (Vectors{0x0B}));   // 3 first; 4 waits for the EOI
    EXPECT_EQ(in_service(0x20), 0x08);
    EXPECT_EQ(in_byte(0x20) & 0x10, 0x10);   // 4 still requested
    out_byte(0x20, 0x63);                    // specific EOI for 3
    in_byte(0x21);
    EXPECT_EQ(delivered, (Vectors{0x0B, 0x0C}));

    raise(3);   // higher than 4, which is in service: comes at once
    in_byte(0x21);
    EXPECT_EQ(delivered, (Vectors{0x0B, 0x0C, 0x0B}));
    raise(4);   // 3 and 4 in service: waits
    out_byte(0x20, 0x20);   // non-specific: ends 3, the highest
    in_byte(0x21);
    EXPECT_EQ(delivered.size(), 3u);
    out_byte(0x20, 0x20);   // ends 4
    in_byte(0x21);
    EXPECT_EQ(delivered, (Vectors{0x0B, 0x0C, 0x0B, 0x0C}));
    out_byte(0x20, 0x20);
}

TEST(InterruptControllers, SlaveIrqCascadesThroughIrq2)
{
    VirtualPc machine;
    prepare_devices();
    raise(10);
    in_byte(0x21);
    EXPECT_EQ(delivered, (std::vector<uint8_t>{0x72}));
    EXPECT_EQ(in_service(0x20), 0x04);
    EXPECT_EQ(in_service(0xA0), 0x04);
    raise(3);   // below the cascade in priority
    in_byte(0x21);
    EXPECT_EQ(delivered.size(), 1u);
    out_byte(0xA0, 0x20);
    out_byte(0x20, 0x20);
    in_byte(0x21);
    EXPECT_EQ(delivered, (std::vector<uint8_t>{0x72, 0x0B}));
    EXPECT_EQ(in_service(0xA0), 0x00);
}

TEST(InterruptControllers, RequestsLatchOnTheRisingEdgeOnly)
{
    VirtualPc machine;
    prepare_devices();
    pc::pic::set_irq_line(3, true);
    in_byte(0x21);
    out_byte(0x20, 0x20);
    pc::pic::set_irq_line(3, true);   // still high: no new edge
    in_byte(0x21);
    EXPECT_EQ(delivered.size(), 1u);
    pc::pic::set_irq_line(3, false);
    pc::pic::set_irq_line(3, true);
    in_byte(0x21);
    EXPECT_EQ(delivered.size(), 2u);
    out_byte(0x20, 0x20);
    pc::pic::set_irq_line(3, false);

    // A line that falls before the acknowledge takes its request back.
    disable_interrupts();
    pc::pic::set_irq_line(3, true);
    pc::pic::set_irq_line(3, false);
    enable_interrupts();
    EXPECT_EQ(delivered.size(), 2u);

    // Masked: the request stands while the line stays high, and comes once
    // unmasked; one whose line fell meanwhile is gone.
    out_byte(0x21, static_cast<uint8_t>(in_byte(0x21) | 0x08));
    raise(3);
    in_byte(0x21);
    EXPECT_EQ(delivered.size(), 2u);
    out_byte(0x21, static_cast<uint8_t>(in_byte(0x21) & ~0x08));
    in_byte(0x21);
    EXPECT_EQ(delivered.size(), 3u);
    out_byte(0x20, 0x20);
    out_byte(0x21, static_cast<uint8_t>(in_byte(0x21) | 0x08));
    raise(3);
    pc::pic::set_irq_line(3, false);
    out_byte(0x21, static_cast<uint8_t>(in_byte(0x21) & ~0x08));
    in_byte(0x21);
    EXPECT_EQ(delivered.size(), 3u);
}

}  // namespace

namespace {

TEST(InterruptControllers, UnclaimedIrqVectorsEndTheirInterrupt)
{
    VirtualPc machine;
    delivered.clear();
    set_vector(0x0C, record<0x0C>, InterruptKind::HARDWARE);
    out_byte(0x21, static_cast<uint8_t>(in_byte(0x21) & ~0x18));
    raise(3);   // nobody's: the BIOS default must not leave it in service
    in_byte(0x21);
    raise(4);
    in_byte(0x21);
    EXPECT_EQ(delivered, (std::vector<uint8_t>{0x0C}));
}

// Booting again replaces the PC whole: a UART the last PC had at an unusual
// address is gone, and that address reads as nothing plugged in.
TEST(Bus, ABootForgetsThePortsOfThePreviousPc)
{
    {
        VirtualPc with_uart([](pc::Config& config) {
            config.com[1].line = std::make_shared<ScriptedLine>();
            config.com[1].base = 0x2A0;
        });
        out_byte(0x2A7, 0x5A);
        ASSERT_EQ(in_byte(0x2A7), 0x5A);   // the scratch register answers
    }
    VirtualPc without;
    EXPECT_EQ(in_byte(0x2A7), 0xFF);
    EXPECT_EQ(in_byte(0x2A0 + 5), 0xFF);   // nor its line status
}

TEST(Cpu, UnusedVectorsReturnTheRegistersUnchanged)
{
    VirtualPc machine;
    Registers r;
    r.ax = 0x1234;
    r.bx = 0x5678;
    r.carry = true;
    interrupt(0x60, r);
    EXPECT_EQ(r.ax, 0x1234);
    EXPECT_EQ(r.bx, 0x5678);
    EXPECT_TRUE(r.carry);
}

TEST(Cpu, KeyboardWaitDeliversTicksAndGivesTheCallerItsFlagBack)
{
    VirtualPc machine;
    hook_timer();
    pc::at_time(pc::now_us() + 1000000, [] { pc::push_key(0x1C0D); });
    disable_interrupts();
    Registers r;
    r.ax = 0x0000;
    interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x1C0D);
    EXPECT_NEAR(ticks, 18, 1);
    EXPECT_FALSE(interrupts_enabled());
    enable_interrupts();
}

bool flag_in_handler = true;

void note_flag(Registers&) { flag_in_handler = interrupts_enabled(); }

InterruptVector noting_vector;

void passing_on(Registers& r) { chain_to(noting_vector, r); }

// As on a real CPU an INT clears IF for its handler, and so does a call
// passed on; the caller's flag comes back with the return.
TEST(Cpu, SoftwareInterruptAndChainRunTheHandlerWithInterruptsDisabled)
{
    VirtualPc machine;
    set_vector(0x60, note_flag, InterruptKind::SOFTWARE);
    Registers r;
    interrupt(0x60, r);
    EXPECT_FALSE(flag_in_handler);
    EXPECT_TRUE(interrupts_enabled());

    flag_in_handler = true;
    noting_vector = get_vector(0x60);
    chain_to(noting_vector, r);
    EXPECT_FALSE(flag_in_handler);
    EXPECT_TRUE(interrupts_enabled());
}

// What get_vector gives puts a vector back as it was, kind and all, and an
// empty vector takes no call.
TEST(Cpu, VectorsGoBackAsTheyWereWithTheirKind)
{
    VirtualPc machine;
    set_vector(0x0C, record<0x0C>, InterruptKind::HARDWARE);
    set_vector(0x61, passing_on, InterruptKind::SOFTWARE);
    for (uint8_t number : {uint8_t{0x0C}, uint8_t{0x61}, uint8_t{0x21}}) {
        InterruptVector before = get_vector(number);
        set_vector(number, note_flag, InterruptKind::SOFTWARE);
        set_vector(number, before);
        EXPECT_EQ(get_vector(number), before) << int(number);
    }
    EXPECT_EQ(get_vector(0x0C).kind, InterruptKind::HARDWARE);
    EXPECT_EQ(get_vector(0x61).handler, passing_on);

    noting_vector = InterruptVector{};
    flag_in_handler = true;
    Registers r;
    interrupt(0x61, r);
    EXPECT_TRUE(flag_in_handler);
}

}  // namespace
