#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "host/program_host.h"
#include "tests/support/case_name.h"

namespace {

struct LineModeCase {
    const char* name;
    const char* bytes;   // code page 437 as the program writes it
    const char* shown;   // UTF-8 on the sysop's terminal
};

class LineMode : public ::testing::TestWithParam<LineModeCase> {};

TEST_P(LineMode, TranscriptOfTheConsoleBytes)
{
    const LineModeCase& c = GetParam();
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    {
        host::ProgramHost terminal(pipe_ends[1]);
        for (const char* p = c.bytes; *p; ++p) terminal.console_byte(static_cast<uint8_t>(*p));
    }
    close(pipe_ends[1]);
    std::string shown;
    char buffer[256];
    ssize_t got;
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<size_t>(got));
    close(pipe_ends[0]);
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, LineMode,
    ::testing::Values(
        LineModeCase{"plain", "Hallo\r\n", "Hallo\n"},
        LineModeCase{"code_page_437_letters", "Gr\x81\xE1" "e\r\n", "Gr\u00FC\u00DFe\n"},
        LineModeCase{"box_drawing", "\xC4\xB3\xDB\r\n", "\u2500\u2502\u2588\n"},
        LineModeCase{"colour_sequence_left_out", "\x1B[1;31mrot\x1B[0m\r\n", "rot\n"},
        LineModeCase{"cursor_sequences_left_out", "a\x1B[10;20Hb\x1B[5Cc\x1B[1;5Hd\x1B[Je\x1B[?25h\r\n", "abcde\n"},
        LineModeCase{"other_escape_left_out", "a\x1B" "7b\r\n", "ab\n"},
        // Each screen the caller is shown begins a line of its own.
        LineModeCase{"clear_screen_starts_a_line",
                     "Dr\x81" "cke <ENTER> zum Weitermachen\r        \r\x1B[2JTolvarin Version 1.0\r\n",
                     "Dr\u00FC" "cke <ENTER> zum Weitermachen        \nTolvarin Version 1.0\n"},
        LineModeCase{"cursor_home_starts_a_line", "event!\x1B[HWILLKOMMEN\x1B[1;1Hzwei\x1B[;fdrei\x1B[01;01Hvier\r\n",
                     "event!\nWILLKOMMEN\nzwei\ndrei\nvier\n"},
        LineModeCase{"clear_at_the_start_of_a_line_adds_no_blank_line", "Zeile\r\n\x1B[2J\x1B[HText\r\n",
                     "Zeile\nText\n"},
        LineModeCase{"colour_then_clear_starts_a_line", "Ende\x1B[0m\x1B[2J\x1B[0;37mNeu\r\n", "Ende\nNeu\n"},
        LineModeCase{"the_last_line_ends", "\r\n\aCARRIER LOST!!", "\n\aCARRIER LOST!!\n"}),
    CaseName());

// While the door runs: the sysop reads the transcript as it is written, not
// only when the program ends.
class LiveTranscript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe(pipe_ends_), 0);
        fcntl(pipe_ends_[0], F_SETFL, O_NONBLOCK);
        terminal_ = std::make_unique<host::ProgramHost>(pipe_ends_[1]);
    }
    void TearDown() override
    {
        terminal_.reset();
        close(pipe_ends_[1]);
        close(pipe_ends_[0]);
    }
    void write(const std::string& bytes)
    {
        for (char byte : bytes) terminal_->console_byte(static_cast<uint8_t>(byte));
    }
    std::string shown_so_far()
    {
        char buffer[4096];
        ssize_t got;
        while ((got = read(pipe_ends_[0], buffer, sizeof buffer)) > 0) shown_.append(buffer, static_cast<size_t>(got));
        return shown_;
    }

    int pipe_ends_[2] = {-1, -1};
    std::unique_ptr<host::ProgramHost> terminal_;
    std::string shown_;
};

TEST_F(LiveTranscript, TheFirstLineAfterAQuietSpellShowsAtOnce)
{
    write("Willkommen\r\n");
    EXPECT_EQ(shown_so_far(), "Willkommen\n");
}

TEST_F(LiveTranscript, LinesOfABusyDoorAllShowByItsNextWait)
{
    std::string expected;
    for (int line = 0; line < 500; ++line) {
        // At the window's bottom the screen guard scrolls instead of passing the line feed on.
        write("Zeile " + std::to_string(line) + " \x81\r" + (line % 2 ? "\n" : ""));
        if (line % 2 == 0) terminal_->lines_scrolled();
        expected += "Zeile " + std::to_string(line) + " \u00FC\n";
    }
    write("Weiter?");
    terminal_->wait_until(0);
    EXPECT_EQ(shown_so_far(), expected + "Weiter?");
}

}  // namespace
