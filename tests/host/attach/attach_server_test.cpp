// The door's side of attached consoles, on a virtual PC with clients on the
// real socket: who types, what a broken or stalled client costs.
#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "host/attach/attach_server.h"
#include "pc/pc.h"
#include "support/temp_folder.h"
#include "support/virtual_pc.h"

namespace {

using namespace host::attach;
using namespace std::chrono_literals;

// Runs an AttachServer and its clients in one thread, over a real socket in a temporary folder. A
// test sends bytes as a client, calls serve() to let the door poll, read and answer, then looks at
// what the client received, at the virtual PC's key queue and at the collected log. Nothing
// happens on the door's side between calls to serve(), so it must run after a send or a close
// before the effect can be checked.
class AttachServerTest : public testing::Test {
protected:
    AttachServerTest()
    {
        std::string error;
        auto socket = std::make_unique<SysopSocket>(path_, error);
        EXPECT_TRUE(socket->is_open()) << error;
        server_ = std::make_unique<AttachServer>(std::move(socket), "1", nullptr,
                                                 [this](const std::string& line) { log_ += line + "\n"; });
    }
    ~AttachServerTest() override
    {
        // Runs before the members are destroyed, so the clients close while the server still
        // exists.
        for (int client : clients_) close(client);
    }

    // Serves whatever is waiting, a few rounds.
    void serve()
    {
        // Accepting a client, reading its hello and answering may take separate rounds. The poll
        // list is built anew each time because terminals come and go, and the 2 ms limit keeps an
        // idle round short.
        for (int round = 0; round < 5; ++round) {
            std::vector<pollfd> watched;
            server_->watch(watched);
            if (poll(watched.data(), watched.size(), 2) > 0) server_->serve(watched);
            server_->send_screen();
        }
    }
    int attach(const std::string& more = "")
    {
        int client = connect_to_socket(path_);
        EXPECT_GE(client, 0);
        clients_.push_back(client);
        send_bytes(client, encode(hello, std::string("\x01\x00", 2) + "/dev/pts/9") + more);
        serve();
        return client;
    }
    // A failed ASSERT leaves this helper but not the calling test. MSG_NOSIGNAL turns a send to a
    // closed peer into an error instead of a SIGPIPE that would kill the test program.
    static void send_bytes(int client, const std::string& bytes)
    {
        ASSERT_EQ(send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Everything the door has sent to `client` so far, as messages.
    static std::vector<Message> received(int client)
    {
        MessageReader reader;
        std::vector<Message> messages;
        uint8_t buffer[65536];
        ssize_t got;
        // Ends when nothing is waiting (-1) or the door has closed the connection (0). The reader
        // lives for one call, so the waiting bytes must start at a message's beginning.
        while ((got = recv(client, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            reader.take(buffer, static_cast<size_t>(got), messages);
        return messages;
    }
    static void write_on_screen(char character)
    {
        Registers registers;
        // BIOS teletype output: AH is 0x0E and AL the character, so 'a' gives 0x0E61. Without the
        // uint8_t cast, a negative char would spill its sign bits into AH.
        registers.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(character));
        interrupt(0x10, registers);
    }

    VirtualPc pc_;
    TempFolder folder_{"tolvar-attach"};
    std::string path_ = (folder_.path() / "node1.sock").string();
    std::string log_;
    // Declared after log_ and folder_, so it is destroyed before them and its log callback still
    // has a string to write to.
    std::unique_ptr<AttachServer> server_;
    std::vector<int> clients_;
};

TEST_F(AttachServerTest, OnlyTheTerminalAtTheKeyboardTypes)
{
    int first = attach();
    int second = attach();
    std::vector<Message> to_first = received(first), to_second = received(second);
    ASSERT_GE(to_first.size(), 2u);
    EXPECT_EQ(to_first[0].type, welcome);
    EXPECT_EQ(to_first[0].payload[1], holding_keyboard);
    EXPECT_EQ(to_first[1].type, rows);   // the whole screen at once
    EXPECT_EQ(to_first[1].payload.size(), 2 + 25 * row_bytes);
    ASSERT_GE(to_second.size(), 1u);
    EXPECT_EQ(to_second[0].payload[1], watching);

    send_bytes(second, encode(keys, key_words_payload({0x1E61})));
    serve();
    EXPECT_EQ(pc::keys_waiting(), 0u);
    send_bytes(first, encode(keys, key_words_payload({0x1E61, 0x3062})));
    serve();
    EXPECT_EQ(pc::keys_waiting(), 2u);
    EXPECT_TRUE(server_->typed_last());

    // The first goes: the keyboard passes to the one that watched.
    close(first);
    // Already closed, so it must leave the list or the destructor would close that descriptor
    // number again.
    clients_.erase(clients_.begin());
    serve();
    std::vector<Message> later = received(second);
    ASSERT_FALSE(later.empty());
    // The last message counts, as screen rows may come before it. The role is byte 0 here, but
    // byte 1 in a welcome.
    EXPECT_EQ(later.back().type, role);
    EXPECT_EQ(later.back().payload[0], holding_keyboard);
    EXPECT_NE(log_.find("sysop detached terminal /dev/pts/9 uid"), std::string::npos) << log_;
}

TEST_F(AttachServerTest, ATerminalThatBreaksTheProtocolIsDroppedWithoutAKeyFromIt)
{
    int holder = attach();
    ASSERT_EQ(server_->terminals(), 1u);
    // A key message claiming more than it may carry, then a valid one.
    send_bytes(holder, std::string("K\x7F\xFF", 3) + std::string(200, 'a') + encode(keys, key_words_payload({0x1E61})));
    // 0x7FFF claims 32767 bytes and far fewer follow, so the drop has to come from the header
    // alone; a reader waiting for the full payload would keep the terminal.
    serve();
    EXPECT_EQ(server_->terminals(), 0u);
    EXPECT_EQ(pc::keys_waiting(), 0u);
    EXPECT_NE(log_.find("broke the protocol"), std::string::npos) << log_;
}

TEST_F(AttachServerTest, AnotherVersionIsToldWhyAndLetGo)
{
    // Connects by hand because attach() would send a version 1 hello.
    int client = connect_to_socket(path_);
    ASSERT_GE(client, 0);
    clients_.push_back(client);
    send_bytes(client, encode(hello, std::string("\x02\x00", 2)));
    serve();
    std::vector<Message> answer = received(client);
    // Exactly one message: the refusal comes with neither a welcome nor a screen.
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].type, refused);
    EXPECT_NE(answer[0].payload.find("version 1"), std::string::npos) << answer[0].payload;
    EXPECT_EQ(server_->terminals(), 0u);
}

TEST_F(AttachServerTest, AStalledTerminalIsDroppedWhileTheOthersKeepUp)
{
    server_->set_stall_limit(200ms);
    int stalled = attach();
    int reading = attach();
    // The screen changes without end while one terminal takes nothing.
    auto until = std::chrono::steady_clock::now() + 10s;
    size_t frames = 0;
    while (server_->terminals() == 2 && std::chrono::steady_clock::now() < until) {
        // The letter moves on with the frames received, so the screen keeps changing: 27 frames
        // give 27 % 26 = 1, a 'b'.
        for (int i = 0; i < 80; ++i) write_on_screen(static_cast<char>('a' + frames % 26));
        serve();
        for (const Message& message : received(reading)) frames += message.type == rows;
    }
    EXPECT_EQ(server_->terminals(), 1u);
    EXPECT_GT(frames, 10u);
    EXPECT_NE(log_.find("dropped (it took nothing for too long)"), std::string::npos) << log_;
    // What the stalled terminal can still read is bounded by its buffers,
    // not by how long the door ran.
    size_t held = 0;
    uint8_t buffer[65536];
    ssize_t got;
    while ((got = recv(stalled, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) held += static_cast<size_t>(got);
    // The bound is what the reading terminal would have got had each of its frames been a whole
    // screen of 25 rows.
    EXPECT_LT(held, frames * (2 + 25 * row_bytes));
}

}  // namespace
