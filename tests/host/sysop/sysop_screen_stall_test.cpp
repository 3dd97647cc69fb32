// The sysop screen on a real pty whose reader takes a little and then
// stops: a drawing far bigger than the room left must not hold the door,
// and once the reader takes bytes again the whole screen reaches it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/sysop/sysop_screen.h"
#include "pc/pc.h"
#include "support/door_process.h"
#include "support/virtual_pc.h"

namespace {

void put_cell(int row, int column, uint8_t character, uint8_t attribute)
{
    Registers cursor;
    cursor.ax = 0x0200;
    cursor.dx = static_cast<uint16_t>(row << 8 | column);
    interrupt(0x10, cursor);
    Registers write;
    write.ax = static_cast<uint16_t>(0x0900 | character);
    write.bx = attribute;
    write.cx = 1;
    interrupt(0x10, write);
}

// No two neighbours alike, so that every cell is drawn as its own glyph,
// each in a colour of its own: a drawing of some tens of kilobytes.
char letter_at(int row, int column) { return static_cast<char>('A' + (row * 7 + column) % 26); }

std::string take_available(int master)
{
    std::string bytes;
    char block[4096];
    pollfd ready{master, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
        ssize_t got = read(master, block, sizeof block);
        if (got <= 0) break;
        bytes.append(block, static_cast<size_t>(got));
    }
    return bytes;
}

// The glyphs a terminal was sent, its control sequences left out.
std::string without_sequences(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1B') {
            if (static_cast<unsigned char>(bytes[i]) >= 0x20) text += bytes[i];
            continue;
        }
        if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
            for (i += 2; i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E); ++i) {}
        } else if (i + 1 < bytes.size() && (bytes[i + 1] == '(' || bytes[i + 1] == ')')) {
            i += 2;
        } else {
            ++i;
        }
    }
    return text;
}

// Runs in a child of the test, which a drawing that waits on the terminal
// would hold for good: the alarm ends it then. Exit codes tell the stage.
int draw_on_a_stalling_reader()
{
    alarm(10);
    VirtualPc pc;
    Pty pty;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(pty.slave, TIOCSWINSZ, &size);
    int keys[2];
    if (pipe(keys) != 0) return 10;

    // Earlier output fills the terminal; its reader then takes a little.
    int filling = open(ptsname(pty.master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    std::string block(1024, 'x');
    while (write(filling, block.data(), block.size()) > 0) {}
    close(filling);
    std::string taken;
    char some[2048];
    if (read(pty.master, some, sizeof some) <= 0) return 11;

    host::SysopScreen screen;
    if (!screen.open_on(fdopen(dup(pty.slave), "w"), fdopen(keys[0], "r"), "xterm-256color")) return 12;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            put_cell(row, column, static_cast<uint8_t>(letter_at(row, column)), static_cast<uint8_t>(1 + (row + column) % 15));
        }
    }
    screen.update();   // returns although the terminal has room for little of it
    screen.update();

    // The reader takes bytes again: everything held reaches it.
    for (int round = 0; round < 400; ++round) {
        taken += take_available(pty.master);
        screen.update();
        usleep(5000);
    }
    taken = without_sequences(taken + take_available(pty.master));
    for (int row = 0; row < 25; ++row) {
        std::string text;
        for (int column = 0; column < (row == 24 ? 79 : 80); ++column) text += letter_at(row, column);
        if (taken.find(text) == std::string::npos) return 20 + row;
    }
    screen.close();
    close(keys[1]);
    return 0;
}

TEST(SysopScreenStall, ADrawingBiggerThanTheRoomLeftNeverWaitsAndArrivesWhole)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(draw_on_a_stalling_reader());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the drawing waited on the terminal until signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "exit code: 1x a stage of the set-up, 2x the row 2x-20 never reached the terminal";
}

}  // namespace
