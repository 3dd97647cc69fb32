// The real telnet client of a caller, through a BBS that does the telnet
// itself and hands the door the caller's bytes raw (as ENiGMA's socket I/O
// does): the BBS offers echo and suppress go-ahead but not binary, so the
// client, in character mode, sends Enter as CR NUL. The caller must get
// through the welcome screen, the menu, a text and E as with any Enter.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "support/door_process.h"
#include "support/tmux_pane.h"

namespace {

using namespace std::chrono_literals;

// The BBS between the caller and the door: telnet towards the caller, raw
// bytes towards the door, for as long as both ends are open.
class TelnetDoingBbs {
public:
    TelnetDoingBbs(int caller, int door) : caller_(caller), door_(door)
    {
        const unsigned char offers[] = {255, 251, 1, 255, 251, 3};   // WILL ECHO, WILL SGA
        EXPECT_EQ(send(caller_, offers, sizeof offers, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof offers));
        relay_ = std::thread([this] { relay(); });
    }
    ~TelnetDoingBbs()
    {
        stop_ = true;
        relay_.join();
        close(caller_);
        close(door_);
    }
    // Everything the caller's client sent, telnet commands left out.
    std::string caller_data()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return caller_data_;
    }

private:
    void relay()
    {
        while (!stop_) {
            pollfd ends[2] = {{caller_, POLLIN, 0}, {door_, POLLIN, 0}};
            if (poll(ends, 2, 50) <= 0) continue;
            char bytes[4096];
            if (ends[0].revents) {
                ssize_t n = recv(caller_, bytes, sizeof bytes, 0);
                if (n <= 0) return;
                std::string data = without_commands(bytes, static_cast<size_t>(n));
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    caller_data_ += data;
                }
                send(door_, data.data(), data.size(), MSG_NOSIGNAL);
            }
            if (ends[1].revents) {
                ssize_t n = recv(door_, bytes, sizeof bytes, 0);
                if (n <= 0) return;
                std::string wire;
                for (ssize_t i = 0; i < n; ++i) {
                    wire += bytes[i];
                    if (static_cast<unsigned char>(bytes[i]) == 255) wire += bytes[i];
                }
                send(caller_, wire.data(), wire.size(), MSG_NOSIGNAL);
            }
        }
    }
    // The client answers our offers (and may ask for more); its data passes
    // as it came, CR NUL included.
    std::string without_commands(const char* bytes, size_t count)
    {
        std::string data;
        for (size_t i = 0; i < count; ++i) {
            auto byte = static_cast<unsigned char>(bytes[i]);
            if (skip_ > 0) {
                --skip_;
            } else if (after_iac_) {
                after_iac_ = false;
                if (byte == 255) data += bytes[i];
                else if (byte >= 251) skip_ = 1;   // WILL, WONT, DO, DONT and their option
            } else if (byte == 255) {
                after_iac_ = true;
            } else {
                data += bytes[i];
            }
        }
        return data;
    }

    int caller_, door_;
    std::thread relay_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string caller_data_;
    bool after_iac_ = false;
    int skip_ = 0;
};

TEST(TelnetClientOnARawLine, EnterAsCrNulWorksAtEveryPrompt)
{
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    if (access("/usr/bin/telnet", X_OK) != 0) GTEST_SKIP() << "no telnet client";
    uint16_t caller_port = 0, door_port = 0;
    int caller_server = listen_on_loopback(caller_port);
    int door_server = listen_on_loopback(door_port);
    ASSERT_GE(caller_server, 0);
    ASSERT_GE(door_server, 0);

    TmuxPane pane("telnet 127.0.0.1 " + std::to_string(caller_port), 80, 25);
    int caller = accept_within(caller_server, 10s);
    ASSERT_GE(caller, 0) << pane.screen();
    DoorLaunch launch;
    launch.files = reading_room_files("Ein kurzer Text.\r\n");
    launch.arguments = {"--com1=connect:127.0.0.1:" + std::to_string(door_port) + ",raw", "DORINFO1.DEF",
                        "TOLVAR.KFG"};
    DoorProcess door(launch);
    int door_line = accept_within(door_server, 10s);
    ASSERT_GE(door_line, 0) << door.sysop_output();
    close(caller_server);
    close(door_server);
    {
        TelnetDoingBbs bbs(caller, door_line);
        ASSERT_TRUE(pane.wait_for_text(welcome_enter_cue)) << pane.screen();
        pane.keys("Enter");
        ASSERT_TRUE(pane.wait_for_text("[E]nde")) << pane.screen();
        pane.type("1");
        pane.keys("Enter");
        ASSERT_TRUE(pane.wait_for_text("Ein kurzer Text.")) << pane.screen();
        ASSERT_TRUE(pane.wait_for_text(welcome_enter_cue)) << pane.screen();
        pane.keys("Enter");
        // The menu clears the screen of the text.
        ASSERT_TRUE(pane.wait_for([&] {
            std::string screen = pane.screen();
            return screen.find("[E]nde") != std::string::npos && screen.find("Ein kurzer") == std::string::npos;
        })) << pane.screen();
        pane.type("E");
        pane.keys("Enter");
        EXPECT_EQ(door.wait_for_exit(10s), 0) << pane.screen() << door.sysop_output();
        // The client did send Enter as CR NUL, which is what this is about.
        EXPECT_NE(bbs.caller_data().find(std::string("\r\0", 2)), std::string::npos);
    }
}

}  // namespace
