#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "door/input/line_input.h"
#include "door/output/file_display.h"
#include "door/output/local_screen.h"
#include "door/session/door_session.h"
#include "pc/machine.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/uart_session.h"
#include "support/virtual_pc.h"

namespace {

// The file's bytes reach the local console path; the "More" prompt itself is
// written on the character path, but its three colour changes go to the
// console (light grey each, for a caller without colour), which marks where
// the prompt came.
const std::string more = "\x1B[0;37m\x1B[0;37m\x1B[0;37m";

std::string numbered_lines(int first, int last, int width = 5)
{
    std::string text;
    for (int i = first; i <= last; ++i) {
        std::string line = std::to_string(i);
        text += line + std::string(static_cast<size_t>(width) - line.size(), '.') + "\r\n";
    }
    return text;
}

struct Display {
    const char* name;
    std::string file;
    uint8_t screen_length;
    std::vector<std::string> answers;   // typed at the prompts, one each
    std::string console;   // what the local console receives
};

void PrintTo(const Display& c, std::ostream* out) { *out << c.name; }

class ShowFile : public testing::TestWithParam<Display> {};

TEST_P(ShowFile, PagesAsExpected)
{
    const Display& d = GetParam();
    VirtualPc pc;
    open_local_session();
    door.screen_length = d.screen_length;
    pc.write_file("TEXT.TXT", d.file);
    for (const std::string& answer : d.answers) type_when_shown(more_cue, answer + "\r");
    EXPECT_EQ(show_file("TEXT.TXT"), 0);
    EXPECT_EQ(console_output(), d.console);
    EXPECT_EQ(typing_steps_left(), 0u);
    // The prompt rubbed itself out every time.
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(pc.row(row).find("More"), std::string::npos) << "row " << row;
    EXPECT_EQ(door.command_line[0], 0);
    EXPECT_EQ(door.ctrl_k_watch, 0);
    EXPECT_EQ(door.display_abort, 0);
}

const std::string thirty = numbered_lines(1, 30);
const std::string fifty = numbered_lines(1, 50);
const std::string long_line = std::string(100, 'L') + "\r\n";
// 40 lines of 50 bytes end the first 2000-byte block exactly on a line feed.
const std::string block_of_forty = numbered_lines(1, 40, 48);
const std::string after_block = "\n" + numbered_lines(41, 65);

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowFile,
    testing::Values(
        Display{"empty_file", "", 23, {}, ""},
        Display{"prompt_after_the_23rd_line_feed", thirty, 23, {""},
                numbered_lines(1, 23) + more + numbered_lines(24, 30)},
        Display{"screen_length_zero_never_pauses", fifty, 0, {}, fifty},
        Display{"last_line_of_the_file_fills_no_page", numbered_lines(1, 23), 23, {}, numbered_lines(1, 23)},
        // The 82nd character without a line feed counts as a line of its own.
        Display{"long_line_counts_twice", long_line + "B\r\nC\r\n", 2, {""}, long_line + more + "B\r\nC\r\n"},
        Display{"long_line_then_one_more", long_line + "B\r\nC\r\nD\r\n", 3, {""}, long_line + "B\r\n" + more + "C\r\nD\r\n"},
        Display{"enter_continues", fifty, 23, {"", ""},
                numbered_lines(1, 23) + more + numbered_lines(24, 46) + more + numbered_lines(47, 50)},
        Display{"y_continues", fifty, 23, {"y", "y"},
                numbered_lines(1, 23) + more + numbered_lines(24, 46) + more + numbered_lines(47, 50)},
        Display{"x_continues", fifty, 23, {"x", ""},
                numbered_lines(1, 23) + more + numbered_lines(24, 46) + more + numbered_lines(47, 50)},
        Display{"n_stops", fifty, 23, {"n"}, numbered_lines(1, 23) + more},
        Display{"no_stops", fifty, 23, {"NO"}, numbered_lines(1, 23) + more},
        Display{"nein_stops", fifty, 23, {"nein"}, numbered_lines(1, 23) + more},
        Display{"ns_goes_non_stop", fifty, 23, {"ns"}, numbered_lines(1, 23) + more + numbered_lines(24, 50)},
        Display{"nsx_goes_non_stop", fifty, 23, {"nsx"}, numbered_lines(1, 23) + more + numbered_lines(24, 50)},
        // The non-stop test looks at the raw answer, the stop test at its
        // first token.
        Display{"blank_then_ns_stops", fifty, 23, {" ns"}, numbered_lines(1, 23) + more},
        Display{"tabs_become_blanks", "a\tb\n", 23, {}, "a b\n"},
        // The mark hides the rest of its 254-byte chunk, not the next one.
        Display{"end_of_file_mark_in_the_middle", "abc\x1A" "def" + std::string(250, 'x') + "tail", 0, {},
                "abc" + std::string(3, 'x') + "tail"},
        // The page that fills with the block's last byte is asked about
        // after the next block's first byte.
        Display{"page_full_at_the_end_of_a_block", block_of_forty + after_block, 20, {"", "", ""},
                numbered_lines(1, 20, 48) + more + numbered_lines(21, 40, 48) + "\n" + more + numbered_lines(41, 60) +
                    more + numbered_lines(61, 65)},
        Display{"page_full_at_the_end_of_the_file", block_of_forty, 20, {""},
                numbered_lines(1, 20, 48) + more + numbered_lines(21, 40, 48)}), CaseName());

TEST(ShowFileStacked, NonStopGivenAsAStackedCommand)
{
    VirtualPc pc;
    open_local_session();
    pc.write_file("TEXT.TXT", thirty);
    type_keys("ns\r");
    read_command_line();
    EXPECT_EQ(show_file("TEXT.TXT"), 0);
    EXPECT_EQ(console_output(), thirty);
}

TEST(ShowFileMissing, ReportsTheFileAndClearsUp)
{
    VirtualPc pc;
    open_local_session();
    door.command_line[0] = 'W';
    set_local_attribute(0x0C);
    EXPECT_EQ(show_file("NOWHERE.TXT"), 1);
    EXPECT_EQ(pc.row(2).substr(0, 28), "ERROR: Unable to open file! ");
    EXPECT_EQ(door.command_line[0], 0);
    EXPECT_EQ(door.ctrl_k_watch, 0);
    EXPECT_EQ(local_attribute(), 0x0C);
}

TEST(ShowFileCtrlK, StopsAfterTheChunkDuringWhichItWasTyped)
{
    VirtualPc pc;
    open_local_session();
    door.screen_length = 0;
    pc.write_file("TEXT.TXT", std::string(600, 'k'));
    pc::push_key(KEY_CTRL_K);
    EXPECT_EQ(show_file("TEXT.TXT"), 0);
    EXPECT_EQ(console_output(), std::string(254, 'k'));
    EXPECT_EQ(door.display_abort, 0);
    EXPECT_EQ(door.ctrl_k_watch, 0);
}

TEST(ShowFileSessionEnd, StopsBeforeTheNextByte)
{
    VirtualPc pc;
    open_local_session();
    door.screen_length = 0;
    pc.write_file("TEXT.TXT", std::string(600, 's'));
    door.session_ended = 1;
    EXPECT_EQ(show_file("TEXT.TXT"), 0);
    EXPECT_EQ(console_output(), "");
}

TEST(ShowFileAttribute, TheAttributeFoundAtTheStartComesBack)
{
    VirtualPc pc;
    open_local_session();
    pc.write_file("ART.ANS", "\x1B[1;31mred\n");
    set_local_attribute(7);
    show_file("ART.ANS");
    EXPECT_EQ(pc.attribute(2, 1), 0x0C);
    EXPECT_EQ(local_attribute(), 7);
}

}  // namespace

namespace {

struct CallerDisplay : UartSession {
    CallerDisplay()
    {
        door.local_display = 1;
        door.work_buffer = static_cast<uint8_t*>(allocate_memory(2048));
        open();
    }
};

TEST(CallerDisplay, TheCallerAnswersTheMorePrompt)
{
    CallerDisplay caller;
    caller.pc.write_file("TEXT.TXT", numbered_lines(1, 30));
    caller.line->reply("(NS)nonstop? ", "n\r");
    EXPECT_EQ(show_file("TEXT.TXT"), 0);
    caller.run_ms(50);
    const std::string& sent = caller.line->sent;
    EXPECT_EQ(sent.find("\r\n" + numbered_lines(1, 23) + "More: " + " (Enter) or (Y)es, (N)o, (NS)nonstop? n"), 0u);
    // Prompt and answer are rubbed out at the caller's end as well.
    std::string erase;
    for (int i = 0; i < 45; ++i) erase += "\b \b";
    EXPECT_EQ(sent.substr(sent.size() - erase.size()), erase);
    EXPECT_EQ(sent.find("24"), std::string::npos);
}

TEST(CallerDisplay, CtrlKFromTheCallerStopsALongFile)
{
    CallerDisplay caller;
    door.screen_length = 0;
    std::string file;
    for (int i = 0; i < 400; ++i) file += "Zeile " + std::to_string(i) + "\r\n";
    caller.pc.write_file("LONG.TXT", file);
    // The caller presses Ctrl-K as soon as the text starts to arrive.
    caller.line->reply("Zeile 0", "\x0B");
    EXPECT_EQ(show_file("LONG.TXT"), 0);
    caller.run_ms(50);
    EXPECT_EQ(caller.line->sent.find("Zeile 399"), std::string::npos);
    EXPECT_EQ(door.display_abort, 0);
    EXPECT_EQ(door.ctrl_k_watch, 0);
}

}  // namespace

namespace {

// Whatever a text holds, the status rows keep what was drawn there.
TEST(ShowFileHostileText, LeavesTheStatusRowsAlone)
{
    VirtualPc pc;
    open_local_session();
    open_status_area();
    set_local_cursor(24, 1);
    local_console_text(std::string(80, '=').c_str());
    local_console_text(std::string(79, '#').c_str());
    set_local_cursor(25, 1);
    close_status_area();
    const std::string row24 = pc.row(24), row25 = pc.row(25);

    std::string text = "\x1B[25;1Hbottom\x1B[24;80Hx\x1B[2J\x1B[99B\x1B[K\x1B[1;37;41m" + std::string(300, '\xDB') + "\r\n";
    uint32_t seed = 12345;
    for (int i = 0; i < 6000; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += static_cast<char>(seed >> 24);
    }
    pc.write_file("WILD.ANS", text);
    door.screen_length = 0;
    EXPECT_EQ(show_file("WILD.ANS"), 0);
    EXPECT_EQ(pc.row(24), row24);
    EXPECT_EQ(pc.row(25), row25);
    EXPECT_LE(pc.cursor_row(), 23);
}

}  // namespace

namespace {

// A FOSSIL driver that owns the line and reports Ctrl-K itself through
// function 10h; nothing ever waits in its receive buffer.
std::vector<uint16_t> ctrl_k_calls;   // AX of each function 10h call
int checks_before_report = 0;

void reporting_fossil(Registers& r)
{
    switch (r.ah()) {
    case 0x03:
        r.ax = 0x20B0;   // room to send; DCD, DSR, CTS
        break;
    case 0x0C:
        r.ax = 0xFFFF;
        break;
    case 0x10:
        EXPECT_EQ(r.dx, 2);
        ctrl_k_calls.push_back(r.ax);
        r.ax = r.al() == 0 && checks_before_report-- == 0 ? 1 : 0;
        break;
    default:
        break;
    }
}

TEST(ShowFileFossil, TheDriversCtrlKReportStopsTheDisplayAndItsTransmitter)
{
    VirtualPc pc;
    open_local_session();
    set_vector(0x14, reporting_fossil, InterruptKind::SOFTWARE);
    door.local_mode = 0;
    door.use_fossil = 1;
    door.line_active = 1;
    door.com_port = 2;
    door.screen_length = 0;
    checks_before_report = 1;
    pc.write_file("TEXT.TXT", std::string(600, 'f'));
    EXPECT_EQ(show_file("TEXT.TXT"), 0);
    // The report comes at the second check: two chunks were shown.
    EXPECT_EQ(console_output(), std::string(2 * 254, 'f'));
    // Watch on, two checks, the transmitter stopped after the report, watch off.
    EXPECT_EQ(ctrl_k_calls, (std::vector<uint16_t>{0x1001, 0x1000, 0x1000, 0x1002, 0x1000}));
    EXPECT_EQ(door.display_abort, 0);
    EXPECT_EQ(door.ctrl_k_watch, 0);
}

}  // namespace
