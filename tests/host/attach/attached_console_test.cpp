// The sysop's console of a headless door, attached from terminal panes: the
// door runs as a BBS starts it for a telnet caller (no terminal, standard
// input a pipe) with --sysop-socket, and `tolvar --attach` runs in tmux
// panes as a sysop would run it. What the sysop sees and types is checked
// in the panes, what the caller gets on the telnet connection.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "host/attach/attach_protocol.h"
#include "host/attach/sysop_socket.h"
#include "support/door_process.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The menu's prompt as a pane shows it: without its trailing blank.
const char menu_on_screen[] = "[E]nde :";

// A text long enough that showing it takes the door a while of output.
std::string long_text()
{
    std::string text;
    for (int line = 1; line <= 400; ++line) text += "Zeile " + std::to_string(line) + " des langen Textes\r\n";
    return text + "ENDE DES TEXTES\r\n";
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class AttachedConsole : public testing::Test {
protected:
    void SetUp() override
    {
        if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    }

    // The door for one telnet caller, headless, its socket in a folder of
    // its user's own; returns once the caller is connected.
    void start_door(const std::vector<std::string>& more_environment = {}, bool unprivileged = false)
    {
        DoorLaunch launch;
        launch.files = reading_room_files(long_text());
        port_ = free_port();
        launch.environment = {"TOLVAR_SCREEN=none", "TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port_),
                              "TOLVAR_SYSOP_SOCKET=" + (sockets_ / "node%n.sock").string(), "TOLVAR_LOG=session.log",
                              "SHELL=/bin/sh"};
        launch.environment.insert(launch.environment.end(), more_environment.begin(), more_environment.end());
        launch.descriptors[1] = launch.descriptors[2] = kSysopFile;
        launch.unprivileged = unprivileged;
        door_ = std::make_unique<DoorProcess>(launch);
        int line = connect_to(port_);
        ASSERT_GE(line, 0);
        caller_ = std::make_unique<Caller>(line, line, true);
        ASSERT_TRUE(wait_until([this] { return fs::exists(socket()); })) << door_->sysop_output();
    }
    fs::path socket() const { return sockets_ / "node1.sock"; }

    // 26 rows: the attach's note has a row of its own below the door's.
    std::unique_ptr<TmuxPane> attach_pane(const std::string& as_user = "", int rows = 26, int columns = 80) const
    {
        return std::make_unique<TmuxPane>(as_user + "env TERM=tmux-256color " + shell_quoted(TOLVAR_BINARY) +
                                              " --attach=" + shell_quoted(socket().string()) +
                                              "; echo ATTACH-EXIT=$?; sleep 60",
                                          columns, rows);
    }

    TempFolder sockets_folder_{"tolvar-sockets"};
    fs::path sockets_ = sockets_folder_.path();
    uint16_t port_ = 0;
    std::unique_ptr<DoorProcess> door_;
    std::unique_ptr<Caller> caller_;
};

TEST_F(AttachedConsole, ShowsTheStatusRowsChatsBothWaysAndEndsTheSessionWithF8)
{
    start_door();
    ASSERT_TRUE(reach_menu(*caller_)) << caller_->text();
    auto pane = attach_pane("", 25);
    ASSERT_TRUE(pane->wait_for_text(menu_on_screen)) << pane->screen();
    // Both status rows, the caller's name on the first, and the attach's
    // own note in the blanks of the bottom row.
    EXPECT_TRUE(pane->wait_for([&] { return pane->row(24).find("ERIKA MUSTER") != std::string::npos; }))
        << pane->screen();
    EXPECT_NE(pane->row(25).find("ALT-H=Help"), std::string::npos) << pane->screen();
    EXPECT_NE(pane->row(25).find("F12=Detach"), std::string::npos) << pane->screen();
    // In the door's colours: the menu's count light red in light green.
    EXPECT_NE(pane->screen(true).find("Anzahl der Texte : \x1B[91m1\x1B[92m"), std::string::npos) << pane->screen(true);

    pane->keys("F10");
    ASSERT_TRUE(caller_->wait_for("Sysop chat active.")) << caller_->text();
    pane->type("Hallo Erika");
    ASSERT_TRUE(caller_->wait_for("Hallo Erika")) << caller_->text();
    caller_->type("Guten Abend");
    EXPECT_TRUE(pane->wait_for_text("Guten Abend")) << pane->screen();
    pane->keys("Escape");
    ASSERT_TRUE(caller_->wait_for("Sysop chat ended.")) << caller_->text();

    pane->keys("F8");
    caller_->read_to_end();
    EXPECT_NE(caller_->text().find("Sysop has requested your return"), std::string::npos) << caller_->text();
    EXPECT_EQ(door_->wait_for_exit(10s), 0) << door_->sysop_output();
    EXPECT_TRUE(pane->wait_for_text("ATTACH-EXIT=0")) << pane->screen();
    EXPECT_TRUE(pane->wait_for_text("has ended")) << pane->screen();
    // The socket goes with the door.
    EXPECT_FALSE(fs::exists(socket()));
    std::string log = door_->read("session.log");
    EXPECT_NE(log.find("sysop attached terminal /dev/pts/"), std::string::npos) << log;
    EXPECT_NE(log.find(" uid " + std::to_string(geteuid()) + " at the keyboard"), std::string::npos) << log;
}

TEST_F(AttachedConsole, ASecondTerminalWatchesAndGetsTheKeyboardWhenTheFirstDetaches)
{
    start_door();
    ASSERT_TRUE(reach_menu(*caller_)) << caller_->text();
    auto first = attach_pane();
    ASSERT_TRUE(first->wait_for_text("F12=Detach F11=Pass keys")) << first->screen();
    auto second = attach_pane();
    ASSERT_TRUE(second->wait_for_text("Watching F12=Detach")) << second->screen();
    ASSERT_TRUE(second->wait_for_text(menu_on_screen)) << second->screen();

    // A watcher's keys do nothing; the holder's show on both screens.
    second->keys("M-h");
    first->keys("M-h");
    ASSERT_TRUE(second->wait_for_text("F8=Exit Door")) << second->screen();
    EXPECT_TRUE(first->wait_for_text("F8=Exit Door")) << first->screen();

    first->keys("F12");
    EXPECT_TRUE(first->wait_for_text("Detached from node 1")) << first->screen();
    EXPECT_TRUE(first->wait_for_text("ATTACH-EXIT=0")) << first->screen();
    ASSERT_TRUE(second->wait_for_text("F12=Detach F11=Pass keys")) << second->screen();

    // Attached again, the first terminal watches the one that now types;
    // at 24 rows its note shares the folded status row with the fold's.
    auto again = attach_pane("", 24);
    ASSERT_TRUE(again->wait_for_text("Watching F12=Detach")) << again->screen();
    second->keys("F11");
    EXPECT_TRUE(again->wait_for_text("F12=Detach F11=Pass keys")) << again->screen();
    EXPECT_TRUE(second->wait_for_text("Watching F12=Detach")) << second->screen();

    // The caller saw nothing of it and goes on.
    caller_->type("1\r");
    ASSERT_TRUE(caller_->wait_for("Zeile 1 des langen")) << caller_->text();
    std::string log = door_->read("session.log");
    EXPECT_NE(log.find("watching"), std::string::npos) << log;
    EXPECT_NE(log.find("sysop detached terminal"), std::string::npos) << log;
    EXPECT_NE(log.find("sysop keyboard to terminal"), std::string::npos) << log;
}

TEST_F(AttachedConsole, AClientThatStopsReadingDoesNotHoldTheCaller)
{
    start_door();
    ASSERT_TRUE(reach_menu(*caller_)) << caller_->text();
    // A console that says hello and then reads nothing, with the smallest
    // receive buffer the system gives: the door's drawings pile up at once.
    int stalled = host::attach::connect_to_socket(socket().string());
    ASSERT_GE(stalled, 0);
    int smallest = 1;
    setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    std::string hello = host::attach::encode(host::attach::hello, std::string("\x01\x00", 2));
    ASSERT_EQ(send(stalled, hello.data(), hello.size(), 0), static_cast<ssize_t>(hello.size()));
    // A pane attached beside it keeps up.
    auto pane = attach_pane();
    ASSERT_TRUE(pane->wait_for_text(menu_on_screen)) << pane->screen();

    // The whole text, read again and again, reaches the caller while the
    // stalled console takes nothing: its buffers are full after the first
    // few hundred drawings, and a door that waited for it would stop there.
    for (int reading = 0; reading < 8; ++reading) {
        caller_->type("1\r");
        ASSERT_TRUE(caller_->wait_for("nonstop?")) << caller_->text();
        caller_->type("NS\r");
        ASSERT_TRUE(caller_->wait_for("ENDE DES TEXTES")) << "reading " << reading;
        ASSERT_TRUE(reach_menu(*caller_)) << "reading " << reading;
    }
    EXPECT_TRUE(pane->wait_for_text(menu_on_screen)) << pane->screen();
    close(stalled);
}

TEST_F(AttachedConsole, TheCallerGetsTheSameBytesWithAndWithoutAttachedTerminals)
{
    // One session as the caller sees it: a text read nonstop, then leaving.
    auto session = [this](bool attached) {
        start_door();
        std::unique_ptr<TmuxPane> holder, watcher;
        if (attached) {
            holder = attach_pane();
            watcher = attach_pane();
            EXPECT_TRUE(watcher->wait_for_text("Watching")) << watcher->screen();
        }
        EXPECT_TRUE(reach_menu(*caller_)) << caller_->text();
        caller_->type("1\r");
        EXPECT_TRUE(caller_->wait_for("nonstop?")) << caller_->text();
        caller_->type("NS\r");
        EXPECT_TRUE(reach_menu(*caller_)) << caller_->text();
        if (attached) {
            EXPECT_TRUE(holder->wait_for_text(menu_on_screen)) << holder->screen();
            holder->keys("F12");   // a detach while the caller is on
            EXPECT_TRUE(holder->wait_for_text("Detached")) << holder->screen();
        }
        caller_->type("E\r");
        caller_->read_to_end();
        EXPECT_EQ(door_->wait_for_exit(10s), 0) << door_->sysop_output();
        return caller_->telnet_commands() + "\n--\n" + caller_->text();
    };
    std::string alone = session(false);
    std::string watched = session(true);
    EXPECT_NE(alone.find("Returning to system"), std::string::npos) << alone;
    EXPECT_EQ(watched, alone);
}

TEST_F(AttachedConsole, WhatATerminalFloodsTheDoorWithNeverReachesTheCaller)
{
    start_door();
    auto holder = attach_pane();
    ASSERT_TRUE(holder->wait_for_text("F12=Detach F11=Pass keys")) << holder->screen();
    ASSERT_TRUE(reach_menu(*caller_)) << caller_->text();
    // A watcher that sends megabytes of keys (a watcher's keys are lost),
    // and a terminal that sends megabytes of garbage after its hello.
    auto flood = [this](std::string pattern) {
        int client = host::attach::connect_to_socket(socket().string());
        EXPECT_GE(client, 0);
        std::string hello = host::attach::encode(host::attach::hello, std::string("\x01\x00", 2));
        send(client, hello.data(), hello.size(), MSG_NOSIGNAL);
        std::string block;
        while (block.size() < 65536) block += pattern;
        auto until = std::chrono::steady_clock::now() + 20s;
        for (size_t sent = 0; sent < 8u << 20 && std::chrono::steady_clock::now() < until;) {
            ssize_t got = send(client, block.data(), block.size(), MSG_NOSIGNAL);
            if (got <= 0) break;   // the door ended it
            sent += static_cast<size_t>(got);
            char drain[65536];
            while (recv(client, drain, sizeof drain, MSG_DONTWAIT) > 0) {}
        }
        close(client);
    };
    std::string keys = host::attach::encode(host::attach::keys, host::attach::key_words_payload({0x3F00, 0x1E61, 0x1C0D}));
    std::string garbage;
    for (int i = 0; i < 1000; ++i) garbage += static_cast<char>((i * 7919) % 251);
    std::thread keys_flood(flood, keys), garbage_flood(flood, garbage);
    caller_->type("1\r");
    EXPECT_TRUE(caller_->wait_for("nonstop?")) << caller_->text();
    caller_->type("NS\r");
    EXPECT_TRUE(caller_->wait_for("ENDE DES TEXTES")) << caller_->text();
    EXPECT_TRUE(reach_menu(*caller_)) << caller_->text();
    keys_flood.join();
    garbage_flood.join();
    // No F5 of the watcher's ran a shell, no 'a' reached the menu.
    EXPECT_EQ(caller_->text().find("please standby"), std::string::npos);
    holder->keys("M-h");
    EXPECT_TRUE(holder->wait_for_text("F8=Exit Door")) << holder->screen();
    caller_->type("E\r");
    caller_->read_to_end();
    EXPECT_NE(caller_->text().find("Returning to system"), std::string::npos) << caller_->text();
    EXPECT_EQ(door_->wait_for_exit(10s), 0) << door_->sysop_output();
    std::string log = door_->read("session.log");
    EXPECT_NE(log.find("broke the protocol"), std::string::npos) << log;
    EXPECT_EQ(log.find("sysop shell"), std::string::npos) << log;
}

TEST_F(AttachedConsole, OnlyTheDoorsUserOrRootMayAttach)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    // The door as root: another user cannot reach its socket at all, and
    // with the socket opened up to all, the door itself turns that user away.
    start_door();
    ASSERT_TRUE(reach_menu(*caller_)) << caller_->text();
    fs::permissions(sockets_, fs::perms(0755));
    std::string as_nobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    auto denied = attach_pane(as_nobody, 26, 200);
    EXPECT_TRUE(denied->wait_for_text("ATTACH-EXIT=1")) << denied->screen();
    EXPECT_TRUE(denied->wait_for_text("Permission denied")) << denied->screen();
    fs::permissions(socket(), fs::perms(0777));
    auto refused = attach_pane(as_nobody, 26, 200);
    EXPECT_TRUE(refused->wait_for_text("ATTACH-EXIT=1")) << refused->screen();
    EXPECT_TRUE(refused->wait_for_text("refused the attach: only the door's own user")) << refused->screen();
    std::string log = door_->read("session.log");
    EXPECT_NE(log.find("sysop attach refused uid " + std::to_string(getpwnam("nobody")->pw_uid)),
              std::string::npos)
        << log;
    caller_->type("e\r");
    EXPECT_EQ(door_->wait_for_exit(10s), 0) << door_->sysop_output();
}

TEST_F(AttachedConsole, RootMayAttachToTheDoorOfABbsUser)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(chown(sockets_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    start_door({}, true);
    ASSERT_TRUE(reach_menu(*caller_)) << caller_->text();
    struct stat status{};
    ASSERT_EQ(stat(socket().c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    auto pane = attach_pane();
    EXPECT_TRUE(pane->wait_for_text("F12=Detach F11=Pass keys")) << pane->screen();
    EXPECT_TRUE(pane->wait_for_text(menu_on_screen)) << pane->screen();
    caller_->type("e\r");
    EXPECT_EQ(door_->wait_for_exit(10s), 0) << door_->sysop_output();
    EXPECT_FALSE(fs::exists(socket()));
}

TEST_F(AttachedConsole, TheShellRunsOnTheAttachedTerminalAndEndsWithIt)
{
    start_door();
    ASSERT_TRUE(reach_menu(*caller_)) << caller_->text();
    {
        auto pane = attach_pane();
        ASSERT_TRUE(pane->wait_for_text(menu_on_screen)) << pane->screen();
        pane->keys("F5");
        ASSERT_TRUE(caller_->wait_for("please standby")) << caller_->text();
        pane->type("echo shell-$((6*7)) > shell.out; tty");
        pane->keys("Enter");
        ASSERT_TRUE(pane->wait_for_text("/dev/pts/")) << pane->screen();
        EXPECT_TRUE(wait_until([&] { return door_->read("shell.out") == "shell-42\n"; }));
        pane->type("exit");
        pane->keys("Enter");
        ASSERT_TRUE(caller_->wait_for("Thanks for waiting.")) << caller_->text();
        EXPECT_TRUE(pane->wait_for_text(menu_on_screen)) << pane->screen();

        // Again, and the terminal goes away while the shell runs.
        pane->keys("F5");
        ASSERT_TRUE(caller_->wait_for("please standby")) << caller_->text();
        ASSERT_TRUE(pane->wait_for_text("#") || pane->wait_for_text("$")) << pane->screen();
        // The line goes on meanwhile: what the caller types waits for the
        // door's return.
        caller_->type("1\r");
    }
    ASSERT_TRUE(caller_->wait_for("Thanks for waiting.")) << caller_->text();
    ASSERT_TRUE(caller_->wait_for("nonstop?")) << caller_->text();
    caller_->type("NS\r");
    ASSERT_TRUE(caller_->wait_for("ENDE DES TEXTES")) << caller_->text();
    ASSERT_TRUE(reach_menu(*caller_)) << caller_->text();
    std::string log = door_->read("session.log");
    EXPECT_NE(log.find("sysop shell on terminal /dev/pts/"), std::string::npos) << log;
    caller_->type("e\r");
    EXPECT_EQ(door_->wait_for_exit(10s), 0) << door_->sysop_output();
}

TEST_F(AttachedConsole, AFolderListsTheNodesThatCanBeAttached)
{
    start_door();
    ASSERT_TRUE(reach_menu(*caller_)) << caller_->text();
    TmuxPane pane(shell_quoted(TOLVAR_BINARY) + " --attach=" + shell_quoted(sockets_.string()) +
                      "; echo LIST-EXIT=$?; sleep 60",
                  100, 10);
    ASSERT_TRUE(pane.wait_for_text("LIST-EXIT=0")) << pane.screen();
    std::string row = pane.row(2);
    EXPECT_EQ(row.rfind("1 ", 0), 0u) << pane.screen();
    EXPECT_NE(row.find("ERIKA MUSTER"), std::string::npos) << pane.screen();
    EXPECT_NE(row.find(socket().string()), std::string::npos) << pane.screen();
    caller_->type("e\r");
    EXPECT_EQ(door_->wait_for_exit(10s), 0) << door_->sysop_output();
}

}  // namespace

namespace {

// The option as the real program takes it at start: a place others could
// tamper with is refused before any line opens, and a dead door's socket is
// taken over.
TEST(SysopSocketOption, ADoorRefusesToStartOnASocketOthersCouldReplace)
{
    struct Case {
        const char* name;
        std::filesystem::perms folder_mode;
        const char* says;
    };
    const Case cases[] = {
        {"folder_all_may_write", std::filesystem::perms(01777), "may be written by other users"},
        {"folder_its_group_may_write", std::filesystem::perms(0770), "may be written by other users"},
    };
    for (const Case& c : cases) {
        TempFolder sockets("tolvar-sockets");
        std::filesystem::permissions(sockets.path(), c.folder_mode);
        DoorLaunch launch;
        launch.files = reading_room_files("x\r\n");
        uint16_t port = free_port();
        launch.environment = {"TOLVAR_SCREEN=none", "TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port),
                              "TOLVAR_LOG=session.log"};
        launch.arguments = {"--sysop-socket=" + (sockets.path() / "node%n.sock").string(), "DORINFO1.DEF",
                            "TOLVAR.KFG"};
        launch.descriptors[1] = launch.descriptors[2] = kSysopFile;
        DoorProcess door(launch);
        EXPECT_EQ(door.wait_for_exit(std::chrono::seconds(10)), 1) << c.name;
        std::string said = door.sysop_output();
        EXPECT_NE(said.find("the sysop socket " + (sockets.path() / "node1.sock").string()), std::string::npos)
            << c.name << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(door.read("session.log").find(c.says), std::string::npos) << c.name;
        EXPECT_FALSE(std::filesystem::exists(sockets.path() / "node1.sock")) << c.name;
        std::filesystem::permissions(sockets.path(), std::filesystem::perms(0700));
    }
}

TEST(SysopSocketOption, TakesOverTheSocketADeadDoorLeft)
{
    TempFolder sockets("tolvar-sockets");
    std::filesystem::path path = sockets.path() / "node1.sock";
    {
        std::string error;
        host::attach::SysopSocket dead(path.string(), error);
        ASSERT_TRUE(dead.is_open()) << error;
        // Killed: its socket stays where it was, nobody listening.
        ASSERT_EQ(link(path.c_str(), (sockets.path() / "kept").c_str()), 0);
    }
    ASSERT_EQ(rename((sockets.path() / "kept").c_str(), path.c_str()), 0);
    DoorLaunch launch;
    launch.files = reading_room_files("x\r\n");
    uint16_t port = free_port();
    launch.environment = {"TOLVAR_SCREEN=none", "TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port),
                          "TOLVAR_SYSOP_SOCKET=" + (sockets.path() / "node%n.sock").string()};
    launch.descriptors[1] = launch.descriptors[2] = kSysopFile;
    DoorProcess door(launch);
    int line = connect_to(port);
    ASSERT_GE(line, 0);
    Caller caller(line, line, true);
    ASSERT_TRUE(reach_menu(caller)) << caller.text() << door.sysop_output();
    int console = host::attach::connect_to_socket(path.string());
    EXPECT_GE(console, 0) << std::strerror(errno);
    if (console >= 0) close(console);
    caller.type("E\r");
    EXPECT_EQ(door.wait_for_exit(std::chrono::seconds(10)), 0) << door.sysop_output();
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
