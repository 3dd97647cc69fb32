// The door's UART driver on the virtual PC: opening and closing, the
// interrupt handler with its queues and flow control, caller keys that steer
// output.
#include <gtest/gtest.h>

#include "door/serial/modem_control.h"
#include "support/uart_session.h"

namespace {

uint8_t pic_in_service(uint16_t command_port)
{
    out_byte(command_port, 0x0B);   // OCW3: read the in-service register
    uint8_t isr = in_byte(command_port);
    out_byte(command_port, 0x0A);
    return isr;
}

std::string pattern(size_t count)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(0x20 + i % 90);
    return bytes;
}

TEST(UartLine, OpensOnTheComTableRowAndGivesEverythingBack)
{
    struct Row { int port; uint16_t base; uint8_t vector, mask, eoi; };
    for (Row row : {Row{1, 0x3F8, 0x0C, 0x10, 0x64}, Row{2, 0x2F8, 0x0B, 0x08, 0x63},
                    Row{3, 0x3E8, 0x0C, 0x10, 0x64}, Row{4, 0x2E8, 0x0B, 0x08, 0x63}}) {
        UartSession session(row.port);
        uint8_t mask_before = in_byte(0x21);
        InterruptVector vector_before = get_vector(row.vector);
        out_byte(static_cast<uint16_t>(row.base + 3), 0x1B);   // the BBS's 8E1
        session.open();
        EXPECT_EQ(door.line_active, 1) << row.port;
        EXPECT_EQ(door.uart_base, row.base);
        EXPECT_EQ(door.irq_vector, row.vector);
        EXPECT_EQ(door.irq_mask_bit, row.mask);
        EXPECT_EQ(door.eoi_command, row.eoi);
        EXPECT_EQ(get_vector(row.vector).handler, uart_interrupt_handler);
        EXPECT_EQ(in_byte(0x21) & row.mask, 0);
        EXPECT_TRUE(session.line->dtr);
        session.line->type("hi");
        session.run_ms(5);
        EXPECT_EQ(session.received(), "hi");
        close_line();
        EXPECT_EQ(in_byte(0x21) & row.mask, mask_before & row.mask);
        EXPECT_EQ(get_vector(row.vector), vector_before);
        EXPECT_EQ(in_byte(static_cast<uint16_t>(row.base + 3)), 0x1B);
        EXPECT_EQ(in_byte(static_cast<uint16_t>(row.base + 4)), 0x0B);   // DTR stays up for the BBS
        EXPECT_EQ(in_byte(static_cast<uint16_t>(row.base + 1)), 0);
        EXPECT_EQ(door.line_active, 0);
    }
}

TEST(UartLine, PortNumberOutsideOneToFourLeavesTheLineInactive)
{
    for (int16_t port : {0, 5}) {
        UartSession session;
        door.com_port = port;
        session.open();
        EXPECT_EQ(door.line_active, 0);
        EXPECT_EQ(door.session_ended, 0);
        send_string("hello");
        send_byte('!');
        session.line->type("x");
        session.run_ms(20);
        EXPECT_EQ(bytes_waiting(), 0);
        EXPECT_EQ(session.line->sent, "");
        // Nothing to sample, so no carrier loss is ever declared.
        for (int tick = 0; tick < 200; ++tick) EXPECT_EQ(carrier_watch(), 0);
        EXPECT_EQ(door.exit_reason, 0);
        close_line();
    }
}

TEST(UartLine, NoCarrierAtOpeningEndsTheSessionAndDropsDtr)
{
    UartSession session;
    session.line->dcd = false;
    session.open();
    EXPECT_EQ(door.line_active, 0);
    EXPECT_EQ(door.session_ended, 1);
    EXPECT_EQ(door.caller_line_lost, 1);
    EXPECT_FALSE(session.line->dtr);
    EXPECT_EQ(door.dtr_state, 0);
    close_line();
}

TEST(UartLine, FifoDetectionDecidesTheTransmitBurst)
{
    struct Case { pc::UartKind kind; uint16_t burst; };
    for (Case c : {Case{pc::UartKind::uart_16550a, 15}, Case{pc::UartKind::uart_16450, 1},
                   Case{pc::UartKind::uart_8250, 1}}) {
        UartSession session(1, [&](pc::ComPortConfig& port) { port.uart = c.kind; });
        session.open();
        EXPECT_EQ(door.tx_burst, c.burst);
        send_string("burst of bytes");
        session.run_ms(5);
        EXPECT_EQ(session.line->sent, "burst of bytes");
        close_line();
        EXPECT_EQ(in_byte(0x3FA) & 0xC0, 0);   // the FIFO is left off
    }
}

TEST(UartLine, WhenTheProgramEndsTheUartSendsEveryByteItHasTaken)
{
    // Closing waits until the holding register is empty; the shift register
    // (and a byte written straight to the chip) still holds the end of the
    // exit line when the program ends.
    for (pc::UartKind kind : {pc::UartKind::uart_16550a, pc::UartKind::uart_16450, pc::UartKind::uart_8250}) {
        UartSession session(1, [&](pc::ComPortConfig& port) {
            port.uart = kind;
            port.paced = true;
            port.speed = 9600;
        });
        session.open();
        send_string("bye\r\n");
        while (!(in_byte(0x3FD) & 0x20) || door.tx_count != 0) {
        }
        close_line();
        out_byte(0x3F8, '!');
        pc::run_exit_routines();
        EXPECT_EQ(session.line->sent, "bye\r\n!") << static_cast<int>(kind);
    }
}

TEST(UartLine, Irq10FromThePortOptionRunsOnTheSlaveController)
{
    UartSession session(1, [](pc::ComPortConfig& port) { port.irq = 10; });
    door.port_from_option = 1;
    door.uart_base = 0x3F8;
    door.irq_vector = 0x72;
    door.irq_mask_bit = 0x04;
    door.eoi_command = 0x62;
    out_byte(0x21, static_cast<uint8_t>(in_byte(0x21) | 0x04));   // the BBS left the cascade masked
    uint8_t slave_before = in_byte(0xA1);
    session.open();
    EXPECT_EQ(get_vector(0x72).handler, uart_interrupt_handler);
    EXPECT_EQ(in_byte(0xA1) & 0x04, 0);
    EXPECT_EQ(in_byte(0x21) & 0x04, 0);   // the cascade is open too
    for (const char* keys : {"ab", "c"}) {
        session.line->type(keys);
        session.run_ms(5);
        EXPECT_EQ(session.received(), keys);   // the second arrives only if both EOIs went out
        EXPECT_EQ(pic_in_service(0x20), 0);
        EXPECT_EQ(pic_in_service(0xA0), 0);
    }
    close_line();
    EXPECT_EQ(in_byte(0xA1) & 0x04, slave_before & 0x04);
    EXPECT_EQ(in_byte(0x21) & 0x04, 0x04);
}

TEST(UartLine, ClosingAfterCarrierLossGivesBackOnlyDtrAndOut2)
{
    for (uint16_t lost : {0, 1}) {
        UartSession session;
        session.open();
        door.caller_line_lost = lost;
        close_line();
        EXPECT_EQ(in_byte(0x3FC), lost ? 0x09 : 0x0B) << lost;   // RTS low for a lost caller
        EXPECT_TRUE(session.line->dtr);
    }
}

TEST(UartLine, CtrlKSetsTheAbortAndPurgesOnlyWhileWatched)
{
    for (uint16_t watch : {1, 0}) {
        UartSession session;
        session.open();
        session.line->cts = false;   // keep the output queued
        session.run_ms(5);
        door.ctrl_k_watch = watch;
        send_string("queued");
        session.line->type("\x0B");
        session.run_ms(5);
        EXPECT_EQ(door.display_abort, 1);
        EXPECT_EQ(door.tx_count, watch ? 0 : 6);
        EXPECT_EQ(bytes_waiting(), 0);   // Ctrl-K is never queued
        session.line->cts = true;
        session.line->type("z");
        session.run_ms(5);
        EXPECT_EQ(door.display_abort, 0);
        EXPECT_EQ(session.received(), "z");
        EXPECT_EQ(session.line->sent, watch ? "" : "queued");
        close_line();
    }
}

TEST(UartLine, CtrlKAtAnyMomentOfADisplayLeavesTheNextTextsWhole)
{
    // The purge comes from the interrupt handler, so it may land anywhere in
    // the queueing of a byte; whatever it interrupts, the texts after the
    // display must reach the caller byte for byte.
    UartSession session;
    session.open();
    const std::string display = pattern(600);
    const std::string next = "\x1B[1;35mReturning to system\r\n";
    for (uint64_t offset = 0; offset < 3000; offset += 7) {
        door.ctrl_k_watch = 1;
        pc::at_time(pc::now_us() + offset, [&] { session.line->type("\x0B"); });
        send_string(display.c_str());
        session.run_ms(5);
        ASSERT_EQ(door.display_abort, 1) << offset;
        door.ctrl_k_watch = 0;
        for (int text = 0; text < 2; ++text) {
            size_t mark = session.line->sent.size();
            send_string(next.c_str());
            session.run_ms(5);
            ASSERT_EQ(session.line->sent.substr(mark), next) << "Ctrl-K " << offset << " us into the display";
        }
    }
    close_line();
}

TEST(UartLine, CtrlSHoldsOutputUntilAByteOrCtsResumesIt)
{
    enum Resume { BY_BYTE, BY_CTS };
    for (Resume resume : {BY_BYTE, BY_CTS}) {
        UartSession session;
        session.open();
        session.line->type("\x13");
        session.run_ms(5);
        EXPECT_EQ(door.xoff_paused, 1);
        send_string("held");
        session.run_ms(20);
        EXPECT_EQ(session.line->sent, "");
        if (resume == BY_BYTE) {
            session.line->type("x");
        } else {
            session.line->cts = false;
            session.run_ms(5);
            session.line->cts = true;
        }
        session.run_ms(5);
        EXPECT_EQ(session.line->sent, "held") << resume;
        EXPECT_EQ(door.xoff_paused, 0);
        EXPECT_EQ(bytes_waiting(), 0);   // Ctrl-S and the resuming byte stay out of the queue
        session.line->type("\x11");      // Ctrl-Q outside a pause is an ordinary byte
        session.run_ms(5);
        EXPECT_EQ(session.received(), "\x11");
        close_line();
    }
}

TEST(UartLine, RtsDropsAt96AndRisesAt64AndOnlyAFullRingLosesBytes)
{
    // This caller ignores RTS: the ring takes bytes up to its 128 slots, the
    // 129th is lost.
    UartSession session;
    session.open();
    session.line->type(pattern(140));
    session.run_ms(20);
    EXPECT_EQ(door.rx_count, 128);
    EXPECT_EQ(door.rx_flow_stopped, 1);
    EXPECT_FALSE(session.line->rts);
    std::string got;
    for (int i = 0; i < 63; ++i) got += static_cast<char>(receive_byte());
    EXPECT_FALSE(session.line->rts);   // 65 still queued
    got += static_cast<char>(receive_byte());
    EXPECT_TRUE(session.line->rts);
    EXPECT_EQ(door.rx_flow_stopped, 0);
    got += session.received();
    EXPECT_EQ(got, pattern(128));
    close_line();
}

TEST(UartLine, RtsStaysLowWhileTheQueueIsFullWhateverRewritesTheModemControl)
{
    // A line-status check before every byte sent, and a control byte from
    // the caller, both rewrite the register.
    UartSession session;
    session.open();
    session.line->type(pattern(96));
    session.run_ms(20);
    ASSERT_FALSE(session.line->rts);
    (void)line_status();
    EXPECT_FALSE(session.line->rts);
    session.line->type("\x13");
    session.run_ms(5);
    EXPECT_FALSE(session.line->rts);
    (void)receive_byte();
    EXPECT_FALSE(session.line->rts);
    close_line();
}

TEST(UartLine, TypeAheadWaitsBehindRtsWhileTheDoorIsBusySending)
{
    // The caller types far ahead while a long text goes out and the door
    // reads nothing; a modem that honours RTS holds the rest back, so once
    // the door reads, every byte arrives.
    UartSession session;
    session.line->rts_flow = true;
    session.open();
    session.line->type(pattern(300));
    send_string(pattern(1500).c_str());
    session.run_ms(20);
    EXPECT_FALSE(session.line->rts);   // still full: nothing read yet
    std::string got;
    for (int pass = 0; pass < 100 && got.size() < 300; ++pass) {
        got += session.received();
        session.run_ms(5);
    }
    EXPECT_EQ(got, pattern(300));
    close_line();
}

TEST(UartLine, TheTransmitRingWrapsOnlyWhenEmpty)
{
    UartSession session;
    session.open();
    session.line->cts = false;
    session.run_ms(5);
    door.tx_head = door.tx_tail = 2045;
    send_byte('a');
    send_byte('b');
    send_byte('c');   // the last slot with bytes still queued: refused
    EXPECT_EQ(door.tx_count, 2);
    EXPECT_EQ(door.tqueue_overflows, 1);
    session.line->cts = true;
    session.run_ms(5);
    EXPECT_EQ(session.line->sent, "ab");
    send_byte('d');   // the last slot of an empty ring
    EXPECT_EQ(door.tx_head, 0);
    session.run_ms(5);
    EXPECT_EQ(session.line->sent, "abd");
    close_line();
}

TEST(UartLine, AFullQueueDropsSendByteButSendStringWaitsForRoom)
{
    UartSession session;
    session.open();
    session.line->cts = false;
    session.run_ms(5);
    std::string queued = pattern(2047);
    for (char c : queued) send_byte(static_cast<uint8_t>(c));
    EXPECT_EQ(door.tx_count, 2047);
    send_byte('!');
    EXPECT_EQ(door.tx_count, 2047);
    pc::at_time(pc::now_us() + 3000000, [&] { session.line->cts = true; });
    send_string("END");
    session.run_ms(50);
    EXPECT_EQ(session.line->sent, queued + "END");   // nothing overwritten, nothing lost
    EXPECT_GE(pc::now_us(), 3000000u);
    close_line();
}

TEST(UartLine, WithCtsLowForGoodTheSysopsKeysStillActWhileTextWaitsForRoom)
{
    // The modem never takes another byte; F8 sends the caller back to the
    // board, and the wait for room in the queue must see it.
    UartSession session;
    session.open();
    session.line->cts = false;
    session.run_ms(5);
    pc::at_time(pc::now_us() + 1000000, [&] { session.line->type("n"); });
    pc::at_time(pc::now_us() + 2000000, [] { pc::push_key(0x4200); });
    // Only for a wait that never looks at the keyboard: let it end.
    pc::at_time(pc::now_us() + 60000000, [&] { session.line->cts = true; });
    send_string(pattern(3000).c_str());
    EXPECT_EQ(door.session_ended, 1);
    EXPECT_EQ(door.exit_reason, 3);
    EXPECT_LT(pc::now_us(), 60000000u);   // before the modem took bytes again
    EXPECT_EQ(session.line->sent, "");
    EXPECT_EQ(session.received(), "n");   // the caller's type-ahead is kept for the next prompt
    purge_tx_queue();
    session.line->cts = true;
    close_line();
}

TEST(UartLine, SendStringWaitingOutAPauseStopsForCarrierLossSessionEndOrCtrlK)
{
    // One byte queued at the next-to-last slot fills the ring for the next,
    // so the XOFF wait lasts a single 200-ms pass.
    enum End { CARRIER_GONE, SESSION_ENDED, CTRL_K };
    for (End end : {CARRIER_GONE, SESSION_ENDED, CTRL_K}) {
        UartSession session;
        session.open();
        // The carrier goes first: its modem-status interrupt would end the pause.
        if (end == CARRIER_GONE) session.line->dcd = false;
        session.run_ms(5);
        session.line->type("\x13");
        session.run_ms(5);
        door.tx_head = door.tx_tail = 2046;
        door.ctrl_k_watch = end == CTRL_K;
        if (end == SESSION_ENDED) pc::at_time(pc::now_us() + 100000, [] { door.session_ended = 1; });
        if (end == CTRL_K) pc::at_time(pc::now_us() + 100000, [&] { session.line->type("\x0B"); });
        uint64_t start = pc::now_us();
        send_string("ab");
        EXPECT_LT(pc::now_us() - start, 1000000u) << end;   // well before the carrier watch could act
        EXPECT_EQ(door.caller_line_lost, end == CARRIER_GONE ? 1 : 0);
        EXPECT_EQ(door.tx_blocked, end == CARRIER_GONE ? 1 : 0);
        EXPECT_EQ(door.session_ended, end == CTRL_K ? 0 : 1);
        EXPECT_EQ(door.display_abort, end == CTRL_K ? 1 : 0);
        EXPECT_EQ(door.tx_count, end == CTRL_K ? 0 : 1);   // "b" never went in
        session.line->dcd = true;
        close_line();
    }
}

}  // namespace
