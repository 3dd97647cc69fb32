// A socket line's state as modem signals, over a local socket pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "host/lines/serial_device_line.h"
#include "host/lines/stream_line.h"
#include "host/signals.h"

namespace {

struct Pair {
    explicit Pair(bool telnet = false, bool utf8 = false)
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        line = std::make_unique<host::StreamLine>(fds[0], fds[0], telnet, true, utf8);
        peer = fds[1];
    }
    ~Pair() { if (peer >= 0) close(peer); }

    // What the door receives within a few retries. The line reads its
    // socket only at the UART's looks, which come every so often: here
    // after every receive that found nothing.
    std::string receive_all(size_t expected)
    {
        std::string got;
        for (int tries = 0; tries < 2000 && got.size() < expected; ++tries) {
            uint8_t buffer[64];
            size_t n = line->receive(buffer, sizeof buffer);
            got.append(reinterpret_cast<char*>(buffer), n);
            if (n != 0) continue;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            line->look_at_host();
        }
        return got;
    }
    std::string peer_read()
    {
        char buffer[256];
        ssize_t n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
    }

    std::unique_ptr<host::StreamLine> line;
    int peer = -1;
};

TEST(StreamLine, CarriesBytesBothWaysAndShowsAConnection)
{
    Pair pair;
    EXPECT_TRUE(pair.line->carrier_detect());
    EXPECT_FALSE(pair.line->gone_for_good());
    EXPECT_TRUE(pair.line->data_set_ready());
    EXPECT_TRUE(pair.line->clear_to_send());
    const uint8_t hello[] = {'h', 'i', 0xFF};
    EXPECT_EQ(pair.line->transmit(hello, 3), 3u);
    pair.line->flush();
    EXPECT_EQ(pair.peer_read(), "hi\xFF");
    ASSERT_EQ(write(pair.peer, "abc", 3), 3);
    EXPECT_EQ(pair.receive_all(3), "abc");
}

TEST(StreamLine, FarEndClosingDropsTheCarrier)
{
    Pair pair;
    close(pair.peer);
    pair.peer = -1;
    pair.receive_all(1);
    EXPECT_FALSE(pair.line->carrier_detect());
    EXPECT_TRUE(pair.line->gone_for_good());
    EXPECT_EQ(pair.line->wake_descriptors().readable, -1);
}

TEST(StreamLine, DtrFallingHangsUp)
{
    Pair pair;
    const uint8_t bye[] = {'b'};
    pair.line->transmit(bye, 1);
    pair.line->set_data_terminal_ready(false);
    EXPECT_FALSE(pair.line->carrier_detect());
    pair.line->set_data_terminal_ready(true);   // a connection that ended stays ended
    EXPECT_TRUE(pair.line->gone_for_good());
    char buffer[8];
    EXPECT_EQ(read(pair.peer, buffer, sizeof buffer), 1);   // what was sent goes out first
    EXPECT_EQ(read(pair.peer, buffer, sizeof buffer), 0);   // then the end of the stream
}

TEST(StreamLine, RtsLowHoldsTheCallerBack)
{
    Pair pair;
    pair.line->set_request_to_send(false);
    ASSERT_EQ(write(pair.peer, "xy", 2), 2);
    EXPECT_EQ(pair.receive_all(1), "");
    pair.line->set_request_to_send(true);
    EXPECT_EQ(pair.receive_all(2), "xy");
}

TEST(StreamLine, RtsLowAlsoHoldsBytesAlreadyReadFromTheSocket)
{
    // A caller pasting a long line: the socket read brings more than the
    // door's queue takes before it lowers RTS, and the rest must wait.
    Pair pair;
    ASSERT_EQ(write(pair.peer, "abcdef", 6), 6);
    std::string first;
    for (int tries = 0; tries < 2000 && first.empty(); ++tries) {
        uint8_t buffer[2];
        size_t n = pair.line->receive(buffer, sizeof buffer);
        first.append(reinterpret_cast<char*>(buffer), n);
        if (n != 0) continue;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        pair.line->look_at_host();
    }
    ASSERT_EQ(first, "ab");
    pair.line->set_request_to_send(false);
    EXPECT_EQ(pair.receive_all(1), "");
    pair.line->set_request_to_send(true);
    EXPECT_EQ(pair.receive_all(4), "cdef");
}

TEST(StreamLine, AFullSendBufferHoldsCtsLowUntilTheCallerReads)
{
    Pair pair;
    std::string block(1024, 'x');
    int blocks = 0;
    while (pair.line->clear_to_send() && blocks < 100000) {
        pair.line->transmit(reinterpret_cast<const uint8_t*>(block.data()), block.size());
        ++blocks;
    }
    ASSERT_FALSE(pair.line->clear_to_send());
    EXPECT_EQ(pair.line->transmit(reinterpret_cast<const uint8_t*>("y"), 1), 0u);
    size_t drained = 0;
    for (int tries = 0; tries < 100000 && !pair.line->clear_to_send(); ++tries) {
        drained += pair.peer_read().size();
        pair.line->flush();
    }
    EXPECT_TRUE(pair.line->clear_to_send());
    EXPECT_GT(drained, 0u);
}

// The UART looks at a line only when the line says it may have news. A
// quiet line must say so between its socket reads (which come at the UART's
// periodic looks), and so must a send that changes nothing the UART shows
// (most do), yet the caller's bytes, a send that writes out a batch (CTS may
// rise or drop, the far end may be gone) and the far end hanging up must all
// still be seen.
TEST(StreamLine, SaysWhenItMayHaveNewsAndMissesNothingThatWay)
{
    Pair pair;
    std::string got;
    auto step = [&] {
        if (!pair.line->may_have_news()) return false;
        uint8_t buffer[16];
        size_t n = pair.line->receive(buffer, sizeof buffer);
        got.append(reinterpret_cast<char*>(buffer), n);
        return true;
    };
    EXPECT_TRUE(step());   // a new line has never been looked at
    int looks = 0;
    for (int i = 0; i < 100; ++i) looks += step() ? 1 : 0;
    EXPECT_EQ(looks, 0);

    const uint8_t byte = 'x';
    pair.line->transmit(&byte, 1);
    EXPECT_FALSE(step());
    const std::string batch(8 * 1024, 'y');
    pair.line->transmit(reinterpret_cast<const uint8_t*>(batch.data()), batch.size());
    EXPECT_TRUE(step());

    // The UART's periodic look, and the steps until its next one.
    auto look = [&] {
        pair.line->look_at_host();
        for (int i = 0; i < 100; ++i) step();
    };
    ASSERT_EQ(send(pair.peer, "abc", 3, 0), 3);
    for (int tries = 0; tries < 20000 && got.size() < 3; ++tries) look();
    EXPECT_EQ(got, "abc");

    close(pair.peer);
    pair.peer = -1;
    for (int tries = 0; tries < 20000 && pair.line->carrier_detect(); ++tries) look();
    EXPECT_FALSE(pair.line->carrier_detect());
}

// A caller who floods negotiations (and door output waits) and never reads:
// what waits unsent stays within the line's limit, and once the caller reads
// again the session goes on.
TEST(StreamLine, NegotiationFloodFromACallerWhoNeverReadsStaysBounded)
{
    Pair pair(true);
    std::string toggles;   // each pair of requests brings two answers
    const char wont_will_binary[] = {'\xFF', '\xFC', '\x00', '\xFF', '\xFB', '\x00'};
    for (int i = 0; i < 512; ++i) toggles.append(wont_will_binary, sizeof wont_will_binary);
    size_t sent = 0, largest = 0;
    const uint8_t door_byte = 'd';
    for (int round = 0; round < 200000 && sent < (8u << 20); ++round) {
        ssize_t n = send(pair.peer, toggles.data(), toggles.size(), MSG_DONTWAIT);
        if (n > 0) sent += static_cast<size_t>(n);
        uint8_t buffer[64];
        pair.line->look_at_host();
        pair.line->receive(buffer, sizeof buffer);
        pair.line->transmit(&door_byte, 1);
        largest = std::max(largest, pair.line->unsent_bytes());
    }
    EXPECT_GT(sent, 4 * host::StreamLine::unsent_limit);   // far more than the limit was asked for
    EXPECT_LE(largest, host::StreamLine::unsent_limit + 2);
    EXPECT_TRUE(pair.line->carrier_detect());

    // The caller catches up, ends its last request and types: the door gets its key.
    std::string typed = toggles.substr(sent % toggles.size()) + "K";
    std::string got;
    for (int tries = 0; tries < 2000000 && got.find('K') == std::string::npos; ++tries) {
        while (!pair.peer_read().empty()) {}
        ssize_t n = send(pair.peer, typed.data(), typed.size(), MSG_DONTWAIT);
        if (n > 0) typed.erase(0, static_cast<size_t>(n));
        uint8_t buffer[64];
        pair.line->look_at_host();
        got.append(reinterpret_cast<char*>(buffer), pair.line->receive(buffer, sizeof buffer));
    }
    ASSERT_EQ(got.size(), 1u);   // the requests never reach the door as data
    EXPECT_EQ(got.back(), 'K');
}

// The caller's side of telnet for the test: data bytes, negotiations and
// the NUL after a bare CR left out.
std::string telnet_data(const std::string& wire)
{
    std::string data;
    for (size_t i = 0; i < wire.size(); ++i) {
        uint8_t byte = static_cast<uint8_t>(wire[i]);
        if (byte == 0xFF && i + 1 < wire.size()) {
            uint8_t command = static_cast<uint8_t>(wire[i + 1]);
            if (command == 0xFF) data += wire[i];
            i += command >= 251 && command <= 254 ? 2 : 1;
            continue;
        }
        data += wire[i];
        if (byte == '\r' && i + 1 < wire.size() && wire[i + 1] == '\0') ++i;
    }
    return data;
}

// The door hands a telnet line large pieces full of 0xFF and CR until the
// line refuses: what the line says it took is exactly what reaches the
// caller, byte for byte, and what waits never passes the limit.
TEST(StreamLine, TelnetLineTakesLargePiecesUpToItsLimitAndLosesNoByte)
{
    Pair pair(true);
    std::string pattern(3001, 0);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>(i % 7 == 0 ? 0xFF : i % 5 == 0 ? '\r' : 'a' + i % 26);
    std::string taken_bytes, wire;
    size_t largest = 0;
    auto drain = [&] {
        char buffer[65536];
        for (int tries = 0; tries < 100000; ++tries) {
            ssize_t n = recv(pair.peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) wire.append(buffer, static_cast<size_t>(n));
            else if (pair.line->unsent_bytes() == 0) return;
            pair.line->flush();
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int piece = 0; piece < 1000; ++piece) {
            size_t at = taken_bytes.size() % 2000;
            size_t taken = pair.line->transmit(reinterpret_cast<const uint8_t*>(pattern.data()) + at, 700 + round);
            taken_bytes.append(pattern, at, taken);
            largest = std::max(largest, pair.line->unsent_bytes());
            if (taken == 0) break;
        }
        ASSERT_FALSE(pair.line->clear_to_send());
        drain();
    }
    EXPECT_GT(taken_bytes.size(), 3 * host::StreamLine::unsent_limit / 2);
    EXPECT_LE(largest, host::StreamLine::unsent_limit + 2);
    EXPECT_EQ(telnet_data(wire), taken_bytes);
}

TEST(StreamLine, TelnetLineNegotiatesAndFiltersTheCaller)
{
    Pair pair(true);
    std::string offers = pair.peer_read();
    EXPECT_EQ(offers.substr(0, 3), "\xFF\xFB\x01");
    ASSERT_EQ(write(pair.peer, "\xFF\xFD\x00" "E\r\n", 6), 6);
    EXPECT_EQ(pair.receive_all(2), "E\r");
}

// A BBS that does the telnet itself hands the caller's bytes over as they
// came, and a telnet client whose binary mode is refused ends each line with
// CR NUL. The NUL is padding: at the door it would make the next key the
// second byte of a two-byte key. A NUL anywhere else is the caller's own.
TEST(StreamLine, RawLineDropsTheNulAfterACrWhereverTheReadsCut)
{
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "charset=utf8" : "charset=cp437");
        Pair pair(false, utf8);
        ASSERT_EQ(write(pair.peer, "E\r\0", 3), 3);
        EXPECT_EQ(pair.receive_all(2), "E\r");
        ASSERT_EQ(write(pair.peer, "\r", 1), 1);
        EXPECT_EQ(pair.receive_all(1), "\r");
        ASSERT_EQ(write(pair.peer, "\0" "1", 2), 2);
        EXPECT_EQ(pair.receive_all(1), "1");
        ASSERT_EQ(write(pair.peer, "\0H\r\0\0x\r\n", 8), 8);
        EXPECT_EQ(pair.receive_all(7), std::string("\0H\r\0x\r\n", 7));
    }
}

}  // namespace

namespace {

TEST(StreamLine, SighupDropsTheCarrierForGoodAndLetsTheConnectionGo)
{
    // In a child, since the signal's mark stays for the rest of the process.
    EXPECT_EXIT(
        {
            Pair pair;
            host::install_signal_handlers();
            bool before = pair.line->carrier_detect();
            raise(SIGHUP);
            bool dropped = !pair.line->carrier_detect() && pair.line->gone_for_good();
            // At its next look the line closes the connection, so the
            // caller's side sees the end and nothing more comes to it.
            pair.receive_all(1);
            const uint8_t late[] = {'x'};
            pair.line->transmit(late, 1);
            pair.line->flush();
            char buffer[8];
            bool closed = read(pair.peer, buffer, sizeof buffer) == 0;
            std::exit(before && dropped && closed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

TEST(SerialDeviceLine, CarriesBytesAndRefusesASecondUser)
{
    // A pseudo-terminal stands in for the serial port (it has no modem lines).
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string device = ptsname(master);
    std::string error;
    auto line = host::SerialDeviceLine::open(device, error);
    ASSERT_NE(line, nullptr) << error;
    line->set_speed(9600);
    const uint8_t out[] = {'o', 'k', 0xFF};
    EXPECT_EQ(line->transmit(out, 3), 3u);
    char buffer[16];
    ssize_t n = 0;
    for (int tries = 0; tries < 100 && n <= 0; ++tries) {
        n = read(master, buffer, sizeof buffer);
        if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0))), "ok\xFF");   // raw: no translation
    ASSERT_EQ(write(master, "in\r", 3), 3);
    std::string got;
    for (int tries = 0; tries < 100 && got.size() < 3; ++tries) {
        uint8_t bytes[8];
        got.append(reinterpret_cast<char*>(bytes), line->receive(bytes, sizeof bytes));
        if (got.size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(got, "in\r");
    std::string second_error;
    EXPECT_EQ(host::SerialDeviceLine::open(device, second_error), nullptr);
    EXPECT_NE(second_error.find("in use"), std::string::npos) << second_error;
    line.reset();
    close(master);
}

}  // namespace

namespace {

// While the connection takes nothing, the door's looks for the caller's bytes
// do not try to write at every look: the host waits for the connection to
// take bytes again and flushes then. The caller here stops reading for good
// (a write now would find it gone), so a look that wrote would drop the
// carrier.
TEST(StreamLine, LooksWhileTheConnectionIsFullDoNotWriteAtEveryLook)
{
    Pair pair(true);   // telnet: at its limit the line reads nothing either
    const std::string chunk(1024, 'x');
    while (pair.line->clear_to_send()) {
        pair.line->transmit(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
        pair.line->flush();
    }
    ASSERT_GE(pair.line->wake_descriptors().writable, 0);
    ASSERT_EQ(shutdown(pair.peer, SHUT_RD), 0);
    for (int look = 0; look < 20000; ++look) {
        uint8_t buffer[64];
        pair.line->look_at_host();
        if (pair.line->may_have_news()) pair.line->receive(buffer, sizeof buffer);
    }
    EXPECT_TRUE(pair.line->carrier_detect());
    pair.line->flush();   // the host's wake: the connection has something to tell
    EXPECT_FALSE(pair.line->carrier_detect());
}

}  // namespace

namespace {

// A caller who stopped reading and stays connected: at the program's end the
// exit handler and the destructor both give the line its last chance to
// write. The bound is spent once; the second only tries.
TEST(StreamLine, AConnectionThatTakesNothingCostsTheExitBoundOnce)
{
    Pair pair;
    std::string block(1024, 'x');
    for (int blocks = 0; pair.line->clear_to_send() && blocks < 100000; ++blocks)
        pair.line->transmit(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    ASSERT_FALSE(pair.line->clear_to_send());
    pair.line->flush_before_exit(200);
    auto start = std::chrono::steady_clock::now();
    pair.line.reset();   // its own exit flush would wait 2 s more
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(took.count(), 1000);
}

}  // namespace
