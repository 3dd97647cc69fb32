#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/pc.h"
#include "support/scripted_line.h"
#include "support/virtual_pc.h"

namespace {

struct Drivers {
    bool fossil = false;
    bool digi = false;
};

// A PC with a scripted caller behind COM2, which is driver port 1; the line
// moves characters at once, so a test need not wait for character times.
class Int14 {
public:
    explicit Int14(Drivers drivers)
        : line_(std::make_shared<ScriptedLine>()), pc_([&](pc::Config& config) {
              config.fossil = drivers.fossil;
              config.digi = drivers.digi;
              config.com[1].line = line_;
              config.com[1].paced = false;
          })
    {
    }

    Registers call(uint16_t ax, uint16_t port = 1)
    {
        Registers r;
        r.ax = ax;
        r.bx = 0x1234;
        r.dx = port;
        interrupt(0x14, r);
        return r;
    }

    ScriptedLine& line() { return *line_; }

    // Sends 'A' until the driver reports no room; returns how many it took.
    int fill(uint16_t room_bit = 0x20)
    {
        int taken = 0;
        while ((call(0x0300).ah() & room_bit) != 0 && taken < 10000) {
            call(0x0141);
            ++taken;
        }
        return taken;
    }

private:
    std::shared_ptr<ScriptedLine> line_;
    VirtualPc pc_;
};

TEST(Int14, WithoutADriverTheVectorLeavesTheRegistersAlone)
{
    Int14 pc({});
    for (uint16_t ax : {0x1C00, 0x0400, 0x06FF, 0x0300}) {
        Registers r = pc.call(ax);
        EXPECT_EQ(r.ax, ax);
        EXPECT_EQ(r.bx, 0x1234);
        EXPECT_TRUE(r.es_bx.is_null());
    }
}

TEST(Int14Fossil, AnswersBothInitialisationsAndRaisesDtr)
{
    for (uint16_t init : {0x1C00, 0x0400}) {
        Int14 pc({.fossil = true});
        EXPECT_EQ(pc.call(init).ax, 0x1954);
        EXPECT_TRUE(pc.line().dtr);
        EXPECT_TRUE(pc.call(0x06FF).es_bx.is_null());   // no DigiBoard behind it
    }
}

TEST(Int14Fossil, SendsReceivesAndPeeks)
{
    Int14 pc({.fossil = true});
    pc.call(0x1C00);
    for (char c : std::string("Hallo")) pc.call(static_cast<uint16_t>(0x0100 | static_cast<uint8_t>(c)));
    EXPECT_EQ(pc.line().sent, "Hallo");

    EXPECT_EQ(pc.call(0x0C00).ax, 0xFFFF);
    pc.line().type("ab");
    EXPECT_EQ(pc.call(0x0C00).ax, 'a');
    EXPECT_EQ(pc.call(0x0200).ax, 'a');
    EXPECT_EQ(pc.call(0x0200).ax, 'b');
    EXPECT_EQ(pc.call(0x0C00).ax, 0xFFFF);
}

TEST(Int14Fossil, StatusShowsBuffersAndModemLines)
{
    struct Case {
        bool dcd, dsr, cts;
        const char* typed;
        uint8_t ah, al;
    };
    for (const Case& c : {Case{true, true, true, "", 0x60, 0xB8}, Case{true, false, true, "x", 0x61, 0x98},
                          Case{false, true, false, "", 0x60, 0x28}}) {
        Int14 pc({.fossil = true});
        pc.call(0x1C00);
        pc.line().dcd = c.dcd;
        pc.line().dsr = c.dsr;
        pc.line().cts = c.cts;
        pc.line().type(c.typed);
        Registers r = pc.call(0x0300);
        EXPECT_EQ(r.ah(), c.ah);
        EXPECT_EQ(r.al(), c.al);
    }
}

TEST(Int14Fossil, SendWaitsForRoomAndFlushWaitsForTheLine)
{
    Int14 pc({.fossil = true});
    pc.line().cts = false;   // the caller's side holds everything back
    int taken = pc.fill();
    EXPECT_GE(taken, 256);
    EXPECT_EQ(pc.call(0x0300).ah() & 0x60, 0);   // full, not empty
    pc::at_time(pc::now_us() + 50'000, [&] { pc.line().cts = true; });
    Registers r = pc.call(0x0142);
    EXPECT_EQ(r.ah() & 0x80, 0);
    pc.call(0x0800);
    EXPECT_EQ(pc.line().sent, std::string(taken, 'A') + "B");
    EXPECT_EQ(pc.call(0x0300).ah() & 0x40, 0x40);
}

TEST(Int14Fossil, SendGivesUpOnALineThatNeverDrains)
{
    Int14 pc({.fossil = true});
    pc.line().cts = false;
    pc.fill();
    EXPECT_NE(pc.call(0x0142).ah() & 0x80, 0);
}

TEST(Int14Fossil, OutputToALostCarrierGoesNowhere)
{
    Int14 pc({.fossil = true});
    pc.line().dcd = false;
    pc.line().cts = false;
    for (int i = 0; i < 300; ++i) EXPECT_EQ(pc.call(0x0141).ah() & 0x80, 0);
    EXPECT_EQ(pc.line().sent, "");
    EXPECT_EQ(pc.call(0x0200).ah() & 0x80, 0x80);   // no byte will come
}

TEST(Int14Fossil, DtrFollowsFunctionSixAndLeavesTheRegisters)
{
    Int14 pc({.fossil = true});
    EXPECT_EQ(pc.call(0x0601).ax, 0x0601);
    EXPECT_TRUE(pc.line().dtr);
    EXPECT_EQ(pc.call(0x0600).ax, 0x0600);
    EXPECT_FALSE(pc.line().dtr);
}

TEST(Int14Fossil, ReportsCtrlKOnceWhileWatchingAndStopsTheTransmitter)
{
    Int14 pc({.fossil = true});
    pc.line().type("\x0B");
    pc.call(0x0300);                      // arrives while nobody watches
    EXPECT_EQ(pc.call(0x1001).ax, 0);     // watch on
    pc.line().type("x\x03");
    EXPECT_EQ(pc.call(0x1000).ax, 1);
    EXPECT_EQ(pc.call(0x1002).ax, 0);     // reported once; transmitter stopped
    pc.call(0x0141);
    EXPECT_EQ(pc.line().sent, "");
    pc.call(0x1000);                      // started again
    EXPECT_EQ(pc.line().sent, "A");
}

TEST(Int14Fossil, PortsWithoutALineShowNoCarrier)
{
    Int14 pc({.fossil = true});
    EXPECT_EQ(pc.call(0x1C00, 0).ax, 0x1954);
    EXPECT_EQ(pc.call(0x0300, 0).al() & 0x80, 0);
    EXPECT_EQ(pc.call(0x1C00, 4).ax, 0x1C00);   // no fifth port
}

TEST(Int14Digi, IdentifiesItselfAndReportsAnIdleLevel)
{
    Int14 pc({.digi = true});
    Registers id = pc.call(0x06FF);
    ASSERT_FALSE(id.es_bx.is_null());
    std::string text;
    for (uint16_t i = 0; i < 5; ++i) text += static_cast<char>(far_read_byte(id.es_bx, i));
    EXPECT_EQ(text, "DIGI ");
    EXPECT_EQ(pc.call(0x1C00).ax, 0x1C00);   // not a FOSSIL
    uint16_t idle = pc.call(0x1200).ax;
    pc.line().cts = false;
    pc.call(0x0141);
    EXPECT_LT(pc.call(0x1200).ax, idle);
    pc.line().cts = true;
    EXPECT_EQ(pc.call(0x1200).ax, idle);
    EXPECT_EQ(pc.line().sent, "A");
}

TEST(Int14Digi, SendTimesOutWhenThereIsNoRoom)
{
    Int14 pc({.digi = true});
    pc.line().cts = false;
    EXPECT_GE(pc.fill(), 256);
    EXPECT_NE(pc.call(0x0141).ah() & 0x80, 0);
}

TEST(Int14Digi, CountsWaitingBytesAndReceives)
{
    Int14 pc({.digi = true});
    EXPECT_EQ(pc.call(0x0A00).ax, 0);
    pc.line().type("xyz");
    EXPECT_EQ(pc.call(0x0A00).ax, 3);
    EXPECT_EQ(pc.call(0x0200).al(), 'x');
    EXPECT_EQ(pc.call(0x0A00).ax, 2);
    pc.call(0x0900);   // purges what waits
    EXPECT_EQ(pc.call(0x0A00).ax, 0);
}

// A caller who types on while nothing reads: the driver keeps the first 256
// bytes in order, loses the rest and says so once in the line status.
TEST(Int14Digi, AFullReceiveBufferKeepsTheOldestBytesAndReportsTheOverrunOnce)
{
    Int14 pc({.digi = true});
    EXPECT_EQ(pc.call(0x0A00).ax, 0);   // the driver has the UART before the caller types
    std::string typed;
    for (int i = 0; i < 300; ++i) typed += static_cast<char>('A' + i % 26);
    pc.line().type(typed);
    for (int calls = 0; calls < 1000 && !pc.line().incoming.empty(); ++calls) pc.call(0x0A00);
    ASSERT_TRUE(pc.line().incoming.empty());
    EXPECT_EQ(pc.call(0x0A00).ax, 256);
    EXPECT_EQ(pc.call(0x0300).ah() & 0x02, 0x02);
    EXPECT_EQ(pc.call(0x0300).ah() & 0x02, 0);
    std::string received;
    for (int i = 0; i < 256; ++i) received += static_cast<char>(pc.call(0x0200).al());
    EXPECT_EQ(received, typed.substr(0, 256));
    EXPECT_EQ(pc.call(0x0A00).ax, 0);
}

TEST(Int14Digi, CarrierAndDtr)
{
    Int14 pc({.digi = true});
    EXPECT_EQ(pc.call(0x0500).al() & 0x80, 0x80);
    pc.line().dcd = false;
    EXPECT_EQ(pc.call(0x0500).al() & 0x80, 0);

    pc.call(0x1300);
    EXPECT_TRUE(pc.line().dtr);
    EXPECT_EQ(pc.call(0x0300).al() & 0x01, 1);
    pc.call(0x0B00);
    EXPECT_FALSE(pc.line().dtr);
    EXPECT_EQ(pc.call(0x0300).al() & 0x01, 0);
}

TEST(Int14, WithBothDriversEachPortAnswersTheOneThatOpenedIt)
{
    Int14 pc({.fossil = true, .digi = true});
    EXPECT_EQ(pc.call(0x1C00, 0).ax, 0x1954);
    EXPECT_FALSE(pc.call(0x06FF, 1).es_bx.is_null());
    pc.line().type("q");
    EXPECT_EQ(pc.call(0x0A00, 1).ax, 1);          // DigiBoard: bytes waiting
    EXPECT_EQ(pc.call(0x0C00, 0).ax, 0xFFFF);     // FOSSIL peek on the empty port
}

}  // namespace
