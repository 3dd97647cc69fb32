// Line mode's transcript of a door's session on the virtual PC: what the
// door shows the caller reaches it once, whichever of the local screen's
// write paths the door took, and the sysop's status rows stay out of it.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "door/console/status_lines.h"
#include "door/input/line_input.h"
#include "door/output/file_display.h"
#include "door/output/output.h"
#include "door/session/door_session.h"
#include "host/program_host.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/virtual_pc.h"

namespace {

struct TranscriptCase {
    const char* name;
    std::function<void()> door_writes;
    const char* transcript;   // UTF-8, exactly as the sysop's transcript holds it
};

void PrintTo(const TranscriptCase& c, std::ostream* out) { *out << c.name; }

class SessionTranscript : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(SessionTranscript, HoldsWhatTheCallerIsShownOnce)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
    auto transcript = std::make_shared<host::ProgramHost>(pipe_ends[1]);
    VirtualPc pc([&](pc::Config& config) { config.host = transcript; });
    open_local_session();
    draw_status();
    transcript->flush();
    char buffer[4096];
    while (read(pipe_ends[0], buffer, sizeof buffer) > 0) {
    }   // what came before the door's own writes

    GetParam().door_writes();
    draw_status();   // the status rows drawn again meanwhile, as every few seconds
    transcript->flush();
    std::string shown;
    ssize_t got;
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<size_t>(got));
    EXPECT_EQ(shown, GetParam().transcript);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

char typed[21];

INSTANTIATE_TEST_SUITE_P(
    Writes, SessionTranscript,
    ::testing::Values(
        TranscriptCase{"put_text", [] { put_text("Gr\x81\xE1" "e an alle\r\n"); }, "Gr\u00FC\u00DF" "e an alle\n"},
        TranscriptCase{"put_char_and_newline",
                       [] {
                           put_char('a');
                           put_char('\xC4');
                           put_newline();
                       },
                       "a\u2500\n"},
        TranscriptCase{"the_echo_of_typed_keys",
                       [] {
                           put_text("Name? ");
                           type_keys("Erika\r");
                           input_line(typed, 20);
                           put_newline();
                       },
                       "Name? Erika\n"},
        TranscriptCase{"a_file_that_cannot_be_opened", [] { show_file("FEHLT.TXT"); },
                       "\nERROR: Unable to open file!\a\n"},
        // The console path's cells, drawn by the console driver, are not told twice.
        TranscriptCase{"put_ansi_text_once", [] { put_ansi_text("\x1B[1;32mgr\x81n\x1B[0m\r\n"); }, "gr\u00FCn\n"},
        TranscriptCase{"both_paths_in_turn",
                       [] {
                           put_ansi_text("eins ");
                           put_text("zwei ");
                           put_ansi_text("drei\r\n");
                       },
                       "eins zwei drei\n"}),
    CaseName());

// A door without status rows has no guard on its screen: its text on rows
// 24 and 25 is the caller's like any other.
TEST(SessionTranscriptWithoutStatusRows, HoldsTheTextOnTheBottomRows)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
    auto transcript = std::make_shared<host::ProgramHost>(pipe_ends[1]);
    VirtualPc pc([&](pc::Config& config) { config.host = transcript; });
    door.status_line_off = 1;
    open_local_session();
    for (int line = 1; line <= 26; ++line) put_text(("Zeile " + std::to_string(line) + "\r\n").c_str());
    transcript->flush();
    std::string shown;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<size_t>(got));
    for (int line = 1; line <= 26; ++line)
        EXPECT_NE(shown.find("Zeile " + std::to_string(line) + "\n"), std::string::npos) << line << " in:\n" << shown;
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

}  // namespace
