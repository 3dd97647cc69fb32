// The UART model on its own: registers, FIFOs, interrupt identification and
// the IRQ line, character timing.
#include <gtest/gtest.h>

#include "pc/hw/uart_chip.h"
#include "pc/hw/uart_registers.h"
#include "support/case_name.h"
#include "support/scripted_line.h"

namespace {

using namespace pc::uart;

struct Rig {
    explicit Rig(pc::UartKind kind = pc::UartKind::uart_16550a, bool paced = true, uint32_t speed = 9600,
                 std::shared_ptr<ScriptedLine> plugged = nullptr)
        : line(plugged ? plugged : std::make_shared<ScriptedLine>()), chip(kind, line, paced, speed)
    {
        chip.on_irq_change = [this](bool level) { edges += level ? 1 : 0; };
    }
    // The rig's clock has a moment every µs.
    pc::UartTime time() const { return {now, pc::Moment{now}}; }
    uint8_t in(uint8_t offset) { return chip.read(offset, time()); }
    void out(uint8_t offset, uint8_t value) { chip.write(offset, value, time()); }
    void at(uint64_t us) { now = us; chip.advance(time()); }
    std::shared_ptr<ScriptedLine> line;
    pc::UartChip chip;
    uint64_t now = 0;
    int edges = 0;   // rising edges of the IRQ line
};

TEST(UartChip, FifoShowsInIirBitsOnlyOnThe16550a)
{
    struct Case { pc::UartKind kind; uint8_t iir_high; uint8_t scratch; };
    for (Case c : {Case{pc::UartKind::uart_16550a, 0xC0, 0x5A}, Case{pc::UartKind::uart_16450, 0x00, 0x5A},
                   Case{pc::UartKind::uart_8250, 0x00, 0xFF}}) {
        Rig rig(c.kind);
        rig.out(FCR, 0xC1);
        EXPECT_EQ(rig.in(IIR) & 0xC0, c.iir_high);
        rig.out(SCRATCH, 0x5A);
        EXPECT_EQ(rig.in(SCRATCH), c.scratch);
        rig.out(FCR, 0x00);
        EXPECT_EQ(rig.in(IIR) & 0xC0, 0);
    }
}

TEST(UartChip, DivisorLatchBehindDlabSetsTheLineSpeed)
{
    Rig rig;
    rig.out(LCR, 0x83);
    EXPECT_EQ(rig.in(RBR), 12);   // 9600 bit/s as left at boot
    rig.out(THR, 3);
    rig.out(IER, 0);
    rig.out(LCR, 0x03);
    rig.out(IER, 0x05);
    EXPECT_EQ(rig.in(IER), 0x05);   // the IER is back in view, the divisor untouched by it
    rig.out(LCR, 0x83);
    EXPECT_EQ(rig.in(RBR), 3);
    EXPECT_EQ(rig.in(IER), 0);
}

TEST(UartChip, InterruptPrioritiesAndWhatClearsEach)
{
    Rig rig(pc::UartKind::uart_16450);
    rig.out(MCR, 0x0B);
    rig.out(IER, 0x0F);
    rig.line->type("AB");              // two bytes, no read between: an overrun
    rig.line->dcd = false;             // and a modem-status change
    rig.at(5000);
    EXPECT_EQ(rig.in(IIR), 0x06);      // line status first
    EXPECT_EQ(rig.in(LSR) & 0x03, 0x03);
    EXPECT_EQ(rig.in(IIR), 0x04);      // then received data
    EXPECT_EQ(rig.in(RBR), 'B');       // the 8250-style RBR kept the newer byte
    EXPECT_EQ(rig.in(IIR), 0x02);      // then transmit holding register empty...
    EXPECT_EQ(rig.in(IIR), 0x00);      // ...which that read cleared; modem status last
    EXPECT_EQ(rig.in(MSR) & 0x89, 0x08);   // DCD low with its delta bit, cleared by the read
    EXPECT_EQ(rig.in(IIR), 0x01);
    EXPECT_FALSE(rig.chip.irq_line());
}

// A caller's bytes that wait in a socket are not on a wire: when the host
// looks late (busy, descheduled), a full receiver leaves them where they are
// instead of overrunning, and each arrives a character time after the last
// was read. A bare wire (above) overruns.
TEST(UartChip, AHeldLineNeverOverrunsAReceiverTheHostLooksAtLate)
{
    for (pc::UartKind kind : {pc::UartKind::uart_8250, pc::UartKind::uart_16450, pc::UartKind::uart_16550a}) {
        Rig rig(kind);
        rig.line->hold_bytes_until_taken();
        rig.out(MCR, 0x0B);
        std::string typed(20, 'x');
        for (size_t i = 0; i < typed.size(); ++i) typed[i] = static_cast<char>('a' + i);
        rig.line->type(typed);
        std::string read;
        for (uint64_t late = 50000; read.size() < typed.size() && late < 5000000; late += 50000) {
            rig.at(late);   // far more than a character time between looks
            while (rig.in(LSR) & 0x01) read += static_cast<char>(rig.in(RBR));
            EXPECT_EQ(rig.in(LSR) & 0x02, 0) << "overrun at " << late;
        }
        EXPECT_EQ(read, typed);
    }
}

TEST(UartChip, TransmitEnableRaisesAFreshInterruptOnlyOnItsRisingEdge)
{
    Rig rig;
    rig.out(MCR, 0x0B);
    rig.out(IER, 0x0B);
    EXPECT_EQ(rig.in(IIR) & 0x0F, 0x02);
    EXPECT_EQ(rig.in(IIR) & 0x0F, 0x01);
    rig.out(IER, 0x0B);                 // no change of the enable: nothing new
    EXPECT_EQ(rig.in(IIR) & 0x0F, 0x01);
    int before = rig.edges;
    rig.out(IER, 0);
    rig.out(IER, 0x0B);                 // the kit's rewrite
    EXPECT_EQ(rig.edges, before + 1);
    EXPECT_EQ(rig.in(IIR) & 0x0F, 0x02);
}

TEST(UartChip, IrqLineIsThePendingCauseGatedByOut2)
{
    Rig rig;
    rig.out(IER, 0x02);
    rig.out(MCR, 0x03);                 // OUT2 off: pending but cut off
    EXPECT_EQ(rig.in(IIR) & 0x0F, 0x02);
    EXPECT_FALSE(rig.chip.irq_line());
    rig.out(IER, 0);
    rig.out(MCR, 0x0B);
    rig.out(IER, 0x02);
    EXPECT_TRUE(rig.chip.irq_line());
    rig.out(IER, 0);                    // every cause masked: the line falls
    EXPECT_FALSE(rig.chip.irq_line());
    rig.out(MCR, 0x1B);                 // loopback holds OUT2 inactive too
    rig.out(IER, 0x02);
    EXPECT_FALSE(rig.chip.irq_line());
}

TEST(UartChip, CharactersTakeTheTimeTheDivisorAndFormatGive)
{
    // 9600 bit/s: 10 bits of 8N1 take 1042 us, 12 bits of 8E2 1250 us.
    struct Case { uint8_t lcr; uint64_t us; };
    for (Case c : {Case{0x03, 1042}, Case{0x1F, 1250}}) {
        Rig rig(pc::UartKind::uart_16450);
        rig.out(LCR, c.lcr);
        rig.out(THR, 'x');
        rig.out(THR, 'y');              // waits in the THR behind the shifting 'x'
        EXPECT_EQ(rig.in(LSR) & 0x60, 0x00);
        rig.at(c.us - 1);
        EXPECT_EQ(rig.line->sent, "");
        rig.at(c.us);
        EXPECT_EQ(rig.line->sent, "x");
        EXPECT_EQ(rig.in(LSR) & 0x60, 0x20);   // THR empty, 'y' in the shift register
        rig.at(2 * c.us);
        EXPECT_EQ(rig.line->sent, "xy");
        EXPECT_EQ(rig.in(LSR) & 0x60, 0x60);
    }
}

TEST(UartChip, UnpacedBytesMoveAtOnceAndNeverOverrun)
{
    Rig rig(pc::UartKind::uart_16450, false);
    rig.out(THR, 'q');
    EXPECT_EQ(rig.line->sent, "q");
    rig.line->type("abc");
    std::string got;
    for (int i = 0; i < 3; ++i) {
        rig.at(rig.now + 1);
        EXPECT_EQ(rig.in(LSR) & 0x03, 0x01);
        got += static_cast<char>(rig.in(RBR));
    }
    EXPECT_EQ(got, "abc");
}

TEST(UartChip, ReceiveFifoInterruptsAtItsTriggerOrAfterFourQuietCharacters)
{
    Rig rig;
    rig.out(MCR, 0x0B);
    rig.out(FCR, 0xC1);                 // trigger level 14
    rig.out(IER, 0x01);
    rig.line->type("0123");
    rig.at(4 * 1042);
    EXPECT_EQ(rig.in(IIR), 0xC1);       // 4 bytes, below the trigger, not quiet yet
    rig.at(rig.chip.next_event_us());
    EXPECT_EQ(rig.in(IIR), 0xCC);       // character time-out
    EXPECT_EQ(rig.in(RBR), '0');
    EXPECT_EQ(rig.in(IIR), 0xC1);       // a read restarts the quiet time
    rig.line->type(std::string(11, 'z'));
    rig.at(rig.now + 11 * 1042);
    EXPECT_EQ(rig.in(IIR), 0xC4);       // 14 queued: received data
}

// The 16550A holds its transmit-empty interrupt back after its FIFO ran
// empty, unless the FIFO held two bytes at once since the last one: a
// program writing a byte at a time gets an interrupt per FIFO's worth.
struct TransmitHoldCase {
    const char* name;
    bool paced;
    const char* written;
    uint64_t interrupt_at;   // 9600 bit/s 8N1: 1042 us a character, 104 its stop bit
};

class UartTransmitHold : public testing::TestWithParam<TransmitHoldCase> {};

TEST_P(UartTransmitHold, TransmitEmptyComesWhenTheHoldEnds)
{
    const TransmitHoldCase& c = GetParam();
    Rig rig(pc::UartKind::uart_16550a, c.paced);
    rig.out(MCR, 0x0B);
    rig.out(FCR, 0x07);                 // FIFOs on and cleared
    rig.out(IER, 0x02);
    EXPECT_EQ(rig.in(IIR), 0xC2);       // the first after switching the FIFO comes at once
    for (const char* byte = c.written; *byte; ++byte) rig.out(THR, static_cast<uint8_t>(*byte));
    rig.at(c.interrupt_at - 1);
    EXPECT_EQ(rig.in(IIR), 0xC1);
    rig.at(c.interrupt_at);
    EXPECT_EQ(rig.in(IIR), 0xC2);
    rig.at(c.interrupt_at + 1042);      // the last one out of the shift register too
    EXPECT_EQ(rig.line->sent, c.written);
}

const TransmitHoldCase transmit_hold_cases[] = {
    // 'x' goes straight to the shift register: the FIFO never held two.
    {"OneByteHoldsItACharacterLessTheStopBit", true, "x", 1042 - 104},
    // 'y' follows 'x' alone, so it holds again once 'y' leaves the FIFO.
    {"TwoBytesHoldItAfterTheSecond", true, "xy", 1042 + 1042 - 104},
    // 'y' and 'z' wait together: at once when 'z' leaves the FIFO.
    {"ThreeBytesRaiseItWhenTheFifoRunsEmpty", true, "xyz", 2 * 1042},
    // Unpaced bytes leave at once; the hold lasts to the clock's next moment.
    {"UnpacedHoldsItToTheNextMoment", false, "xyz", 1},
};
INSTANTIATE_TEST_SUITE_P(Fifo, UartTransmitHold, ::testing::ValuesIn(transmit_hold_cases), CaseName());

// A line that tells of its changes, as a socket's does: an unpaced 16550A
// hands it what a program wrote a moment's worth at a time. Whatever comes
// after the writes, every byte reaches the line, in order, before anything
// that could tell.
class NewsTellingLine : public ScriptedLine {
public:
    uint64_t look_at_host() override { return 200; }
    void set_data_terminal_ready(bool on) override
    {
        if (!on) sent_before_hangup = sent;
        ScriptedLine::set_data_terminal_ready(on);
    }
    std::string sent_before_hangup;
};

enum class AfterWrites { next_moment, dtr_drops, fifo_reset, program_ends };

struct HeldBytesCase {
    const char* name;
    size_t count;   // written between two moments
    AfterWrites then;
};

class UartHeldBytes : public testing::TestWithParam<HeldBytesCase> {};

TEST_P(UartHeldBytes, AllReachTheLineInOrder)
{
    const HeldBytesCase& c = GetParam();
    auto line = std::make_shared<NewsTellingLine>();
    Rig rig(pc::UartKind::uart_16550a, false, 9600, line);
    rig.out(MCR, 0x0B);
    rig.out(FCR, 0x07);
    rig.out(IER, 0x02);
    EXPECT_EQ(rig.in(IIR), 0xC2);
    std::string text;
    for (size_t i = 0; i < c.count; ++i) text += static_cast<char>('A' + i % 26);
    for (char byte : text) rig.out(THR, static_cast<uint8_t>(byte));
    switch (c.then) {
    case AfterWrites::next_moment:
        EXPECT_EQ(rig.chip.next_event_us(), 0u);   // an idle wait does not sleep on them
        rig.at(rig.now + 1);
        EXPECT_EQ(rig.in(IIR), 0xC2);               // and the FIFO ran empty with them
        break;
    case AfterWrites::dtr_drops:
        rig.out(MCR, 0x0A);
        EXPECT_EQ(line->sent_before_hangup, text);
        break;
    case AfterWrites::fifo_reset:
        rig.out(FCR, 0x07);
        break;
    case AfterWrites::program_ends:
        rig.chip.finish_sending();
        break;
    }
    EXPECT_EQ(line->sent, text);
    EXPECT_EQ(rig.in(LSR) & 0x60, 0x60);
}

const HeldBytesCase held_bytes_cases[] = {
    {"OneGoesAtTheNextMoment", 1, AfterWrites::next_moment},
    {"AFifosWorthGoesAtTheNextMoment", 15, AfterWrites::next_moment},
    {"MoreThanTheFifoHoldsLosesNone", 40, AfterWrites::next_moment},
    {"GoBeforeDtrDrops", 7, AfterWrites::dtr_drops},
    {"GoBeforeTheFifoIsCleared", 7, AfterWrites::fifo_reset},
    {"GoWhenTheProgramEnds", 7, AfterWrites::program_ends},
};
INSTANTIATE_TEST_SUITE_P(Unpaced, UartHeldBytes, ::testing::ValuesIn(held_bytes_cases), CaseName());

TEST(UartChip, ModemStatusDeltasFollowTheLine)
{
    Rig rig;
    rig.out(MCR, 0x0B);
    rig.out(IER, 0x08);
    EXPECT_EQ(rig.in(MSR), 0xB0);       // CTS, DSR, DCD; no deltas at the start
    rig.line->cts = false;
    rig.at(10);
    EXPECT_EQ(rig.in(IIR), 0x00);
    EXPECT_EQ(rig.in(MSR), 0xA1);
    rig.line->cts = true;
    rig.line->dcd = false;
    rig.at(20);
    EXPECT_EQ(rig.in(MSR), 0x39);
    EXPECT_EQ(rig.in(IIR), 0x01);
}

TEST(UartChip, LoopbackSendsToItselfAndMirrorsTheOutputs)
{
    Rig rig(pc::UartKind::uart_16450, false);
    rig.out(MCR, 0x15);                 // loop, OUT1, DTR
    EXPECT_FALSE(rig.line->dtr);        // outputs held inactive towards the line
    EXPECT_EQ(rig.in(MSR) & 0xF0, 0x60);   // DSR from DTR, RI from OUT1
    rig.out(THR, 0x42);
    EXPECT_EQ(rig.in(RBR), 0x42);
    EXPECT_EQ(rig.line->sent, "");
    rig.out(MCR, 0x0B);
    EXPECT_TRUE(rig.line->dtr);
}

}  // namespace
