#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/catalogue.h"
#include "app/reading_room.h"
#include "door/session/close_door.h"
#include "door/session/door_session.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/uart_session.h"
#include "support/tolvar_run.h"
#include "support/virtual_pc.h"

namespace {

const std::string normal_exit = "Returning to system, Please wait...      \r\n";

TEST(CloseDoor, AfterEShowsTheExitLineAndGivesTheHooksBack)
{
    VirtualPc pc;
    InterruptHandler video = get_vector(0x10), ctrl_break = get_vector(0x23), timer = get_vector(0x08);
    door.drop_is_text = 1;
    catalogue.count = 0;
    open_local_session();
    type_keys("\rE\r");
    run_reading_room();
    clear_console_output();
    close_door();
    EXPECT_EQ(console_output(), normal_exit);
    EXPECT_EQ(door.exit_reason, 0);
    EXPECT_EQ(door.exit_text_to_caller, 1);
    EXPECT_EQ(get_vector(0x10), video);
    EXPECT_EQ(get_vector(0x23), ctrl_break);
    EXPECT_EQ(get_vector(0x08), timer);
    EXPECT_EQ(door.vectors_hooked, 0);
}

TEST(CloseDoor, ColourCallerGetsTheExitColourFirst)
{
    VirtualPc pc;
    door.drop_is_text = 1;
    door.caller_colour = 1;
    open_local_session();
    close_door();
    EXPECT_EQ(console_output(), "\x1B[1;35m" + normal_exit);
}

struct LostLine {
    const char* name;
    uint16_t tx_blocked;
    uint8_t reason_before;
    uint8_t reason_after;
    std::string exit_line;
};

void PrintTo(const LostLine& c, std::ostream* out) { *out << c.name; }

class CloseDoorLostLine : public testing::TestWithParam<LostLine> {};

// A lost line shows the exit line to the sysop alone, even with the local
// display switched off.
TEST_P(CloseDoorLostLine, ShowsTheExitLineLocallyOnly)
{
    const LostLine& c = GetParam();
    VirtualPc pc;
    door.drop_is_text = 1;
    open_local_session();
    door.caller_line_lost = 1;
    door.local_display = 0;
    door.tx_blocked = c.tx_blocked;
    door.tx_count = 17;
    door.exit_reason = c.reason_before;
    door.session_ended = 1;
    close_door();
    EXPECT_EQ(console_output(), c.exit_line);
    EXPECT_EQ(door.exit_reason, c.reason_after);
    EXPECT_EQ(door.exit_text_to_caller, 0);
    EXPECT_EQ(door.local_display, c.tx_blocked ? 0 : 1);
    EXPECT_EQ(door.tx_count, c.tx_blocked ? 0 : 17);
    EXPECT_EQ(door.session_ended, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CloseDoorLostLine,
    testing::Values(LostLine{"carrier_lost", 0, 2, 1, "\r\n\aCARRIER LOST!!"},
                    LostLine{"sending_stuck_keeps_its_reason", 1, 2, 2, "\r\n\aAutomatic disconnect, Keyboard Timeout!"}), CaseName());

}  // namespace

namespace {

TEST(CloseDoorLiveLine, TheCallerGetsTheExitLineInItsColour)
{
    UartSession session;
    door.drop_is_text = 1;
    door.local_display = 1;
    door.caller_colour = 1;
    session.open();
    session.line->sent.clear();
    close_door();
    EXPECT_EQ(session.line->sent, "\r\n\x1B[1;35m" + normal_exit);
    // The caller stays connected for the BBS.
    EXPECT_TRUE(session.line->dtr);
}

TEST(CloseDoorLiveLine, KeyboardTimeoutIsToldToTheCaller)
{
    UartSession session;
    door.drop_is_text = 1;
    session.open();
    session.line->sent.clear();
    door.exit_reason = 2;
    door.session_ended = 1;
    close_door();
    EXPECT_EQ(session.line->sent, "\r\n\r\n\aAutomatic disconnect, Keyboard Timeout!");
    EXPECT_EQ(door.session_ended, 1);
}

}  // namespace

namespace {

TEST(WholeProgram, LeavingWithEShowsTheExitLineAndEndsWithStatusZero)
{
    VirtualPc pc;
    const std::string dorinfo = "BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n 0\r\nLOKAL\r\nLESER\r\nORT\r\n3\r\n100\r\n60\r\n";
    pc.write_file("DORINFO1.DEF", dorinfo);
    pc.write_file("TOLVAR.KFG", "A.TXT\r\nErster Text\r\n");
    pc.write_file("A.TXT", "Inhalt\r\n");
    type_when_shown("<ENTER> zum Weitermachen", "\r");
    type_when_shown("[E]nde : ", "1\r");
    type_when_shown("<ENTER> zum Weitermachen", "\r");
    type_when_shown("[E]nde : ", "e\r");
    EXPECT_EQ(run_tolvar({"DORINFO1.DEF", "TOLVAR.KFG"}), 0);
    EXPECT_EQ(typing_steps_left(), 0u);
    EXPECT_EQ(pc.host().console.find("Returning to system"), std::string::npos);
    pc::run_exit_routines();
    EXPECT_NE(pc.host().console.find("Inhalt\r\n"), std::string::npos);
    EXPECT_NE(pc.host().console.find(normal_exit), std::string::npos);
    EXPECT_EQ(door.vectors_hooked, 0);
    // A text drop file is the BBS's own: nothing goes back into it.
    EXPECT_EQ(pc.read_file("DORINFO1.DEF"), dorinfo);
}

}  // namespace
