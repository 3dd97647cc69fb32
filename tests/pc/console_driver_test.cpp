#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc.h"
#include "support/case_name.h"
#include "support/virtual_pc.h"

namespace {

void console(const std::string& text)
{
    for (char c : text) {
        Registers r;
        r.ax = 0x0200;
        r.dx = static_cast<uint8_t>(c);
        interrupt(0x21, r);
    }
}

struct SequenceCase {
    const char* name;
    const char* text;
    int row, column;          // 1-based cursor afterwards
    int cell_row, cell_column;
    uint8_t character, attribute;
};

const SequenceCase sequence_cases[] = {
    {"plain_text", "ab", 1, 3, 1, 2, 'b', 0x07},
    {"position_H", "\x1B[5;10Hx", 5, 11, 5, 10, 'x', 0x07},
    {"position_f", "\x1B[3;4fy", 3, 5, 3, 4, 'y', 0x07},
    {"position_defaults_home", "\x1B[5;5H\x1B[Hz", 1, 2, 1, 1, 'z', 0x07},
    {"position_clamps_to_the_screen", "\x1B[99;99H", 25, 80, 1, 1, ' ', 0x07},
    {"up", "\x1B[5;5H\x1B[2A", 3, 5, 1, 1, ' ', 0x07},
    {"up_stops_at_the_top", "\x1B[2;5H\x1B[9A", 1, 5, 1, 1, ' ', 0x07},
    {"down_default_1", "\x1B[5;5H\x1B[B", 6, 5, 1, 1, ' ', 0x07},
    {"forward", "\x1B[5;5H\x1B[3C", 5, 8, 1, 1, ' ', 0x07},
    {"back_stops_at_column_1", "\x1B[5;5H\x1B[9D", 5, 1, 1, 1, ' ', 0x07},
    {"save_and_restore", "\x1B[4;6H\x1B[s\x1B[9;9H\x1B[uq", 4, 7, 4, 6, 'q', 0x07},
    {"bold_red_on_blue", "\x1B[1;31;44mr", 1, 2, 1, 1, 'r', 0x1C},
    {"reset", "\x1B[1;31;44m\x1B[0mr", 1, 2, 1, 1, 'r', 0x07},
    {"empty_SGR_resets", "\x1B[32m\x1B[mr", 1, 2, 1, 1, 'r', 0x07},
    {"blink_cyan", "\x1B[5;36mc", 1, 2, 1, 1, 'c', 0x83},
    {"reverse", "\x1B[33;40;7mv", 1, 2, 1, 1, 'v', 0x60},
    {"concealed", "\x1B[32;41;8mh", 1, 2, 1, 1, 'h', 0x44},
    {"CR_LF_through_the_teletype", "ab\r\nc", 2, 2, 2, 1, 'c', 0x07},
    {"wrap_at_column_80", "\x1B[1;80Hwx", 2, 2, 2, 1, 'x', 0x07},
    {"unknown_final_byte_swallowed", "\x1B[5zA", 1, 2, 1, 1, 'A', 0x07},
    {"private_form_swallowed", "\x1B[?7hA", 1, 2, 1, 1, 'A', 0x07},
    {"ESC_without_bracket_swallowed", "\x1B" "7A", 1, 2, 1, 1, 'A', 0x07},
    {"control_byte_ends_a_sequence", "\x1B[1\x01" "A", 1, 2, 1, 1, 'A', 0x07},
    {"tab_to_the_next_eighth_column", "ab\tc", 1, 10, 1, 9, 'c', 0x07},
    {"tab_blanks_in_the_current_colour", "\x1B[44m\t", 1, 9, 1, 8, ' ', 0x17},
    {"huge_parameter_clamps", "\x1B[99999999999;2Hk", 25, 3, 25, 2, 'k', 0x07},
};

class ConsoleDriverSequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(ConsoleDriverSequences, SequencesBecomeCellsAttributesAndCursorMoves)
{
    const SequenceCase& c = GetParam();
    VirtualPc machine;
    console(c.text);
    EXPECT_EQ(machine.cursor_row(), c.row) << c.name;
    EXPECT_EQ(machine.cursor_column(), c.column) << c.name;
    EXPECT_EQ(machine.character(c.cell_row, c.cell_column), c.character) << c.name;
    EXPECT_EQ(machine.attribute(c.cell_row, c.cell_column), c.attribute) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sequences, ConsoleDriverSequences, ::testing::ValuesIn(sequence_cases), CaseName());

TEST(ConsoleDriver, ClearScreenAndLineUseTheCurrentBackground)
{
    VirtualPc machine;
    console("\x1B[3;1Hline three\x1B[3;5H\x1B[44m\x1B[K");
    EXPECT_EQ(machine.row(3).substr(0, 10), "line      ");
    EXPECT_EQ(machine.attribute(3, 5), 0x17);
    EXPECT_EQ(machine.attribute(3, 80), 0x17);
    EXPECT_EQ(machine.attribute(3, 4), 0x07);

    console("\x1B[2J");
    EXPECT_EQ(machine.row(3), std::string(80, ' '));
    EXPECT_EQ(machine.attribute(25, 80), 0x17);
    EXPECT_EQ(machine.cursor_row(), 1);
    EXPECT_EQ(machine.cursor_column(), 1);
}

TEST(ConsoleDriver, WrapOnTheBottomRowScrollsTheScreen)
{
    VirtualPc machine;
    console("first\x1B[2;1Hsecond\x1B[25;80Hxy");
    EXPECT_EQ(machine.row(1).substr(0, 6), "second");
    EXPECT_EQ(machine.character(24, 80), 'x');
    EXPECT_EQ(machine.character(25, 1), 'y');
    EXPECT_EQ(machine.cursor_row(), 25);
    EXPECT_EQ(machine.cursor_column(), 2);
}

// A screen guard as the door installs one: it keeps rows 24 and 25 to
// itself by cutting every scroll or clear at row 23.
std::vector<uint8_t> functions_seen;
InterruptVector bios_video;

void guard(Registers& r)
{
    functions_seen.push_back(r.ah());
    if (r.ah() == 0x06 && r.dh() > 22) r.set_dh(22);
    chain_to(bios_video, r);
}

TEST(ConsoleDriver, DrawsOnlyThroughTheVectorSoAHookCanCutAClearShort)
{
    VirtualPc machine;
    console("\x1B[24;1Hstatus\x1B[1;1Htext");
    bios_video = get_vector(0x10);
    set_vector(0x10, guard, InterruptKind::SOFTWARE);
    console("\x1B[2JA");
    set_vector(0x10, bios_video);

    EXPECT_EQ(machine.row(1).substr(0, 4), "A   ");
    EXPECT_EQ(machine.row(24).substr(0, 6), "status");
    EXPECT_NE(std::find(functions_seen.begin(), functions_seen.end(), 0x06), functions_seen.end());
    EXPECT_NE(std::find(functions_seen.begin(), functions_seen.end(), 0x09), functions_seen.end());
    EXPECT_NE(std::find(functions_seen.begin(), functions_seen.end(), 0x02), functions_seen.end());
}

TEST(ConsoleDriver, TheHostSeesEveryConsoleByteAndHandlesOneAndTwoAreTheConsole)
{
    VirtualPc machine;
    const char text[] = "\x1B[31mhi\r\n";
    for (uint16_t handle : {1, 2}) {
        Registers r;
        r.ax = 0x4000;
        r.bx = handle;
        r.cx = sizeof text - 1;
        r.set_ds_dx(far_pointer(text));
        interrupt(0x21, r);
        EXPECT_FALSE(r.carry);
        EXPECT_EQ(r.ax, sizeof text - 1);
    }
    EXPECT_EQ(machine.host().console, std::string(text) + text);
    EXPECT_EQ(machine.row(1).substr(0, 2), "hi");
    EXPECT_EQ(machine.attribute(2, 1), 0x04);
}

}  // namespace
