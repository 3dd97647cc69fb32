// The hot-key dispatcher, the chat and the shell.
#include <memory>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "console/console_session.h"
#include "door/console/status_lines.h"
#include "door/console/sysop_keys.h"
#include "door/output/file_display.h"
#include "door/serial/port_driver.h"
#include "door/session/close_door.h"
#include "door/session/heartbeat.h"
#include "door/time/timer_tick.h"
#include "pc/pc.h"

namespace {

enum : uint16_t {
    ALT_H = 0x2300, ALT_X = 0x2D00, ALT_N = 0x3100, F1 = 0x3B00, F3 = 0x3D00, F4 = 0x3E00,
    F5 = 0x3F00, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400, UP = 0x4800,
    ESC_KEY = 0x011B,
};

struct DispatchCase {
    const char* name;
    Drop kind;
    bool takes_toggles;
};

void PrintTo(const DispatchCase& c, std::ostream* out) { *out << c.name; }

class Dispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, TakesTheSessionKeysAlwaysAndTheTogglesExceptForDoorSysAndCallinfo)
{
    const DispatchCase& c = GetParam();
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(c.kind, image);
    install_screen_guards();

    const struct {
        uint16_t key;
        bool taken;
    } keys[] = {
        {ALT_H, true},           {F5, true},
        {F9, true},              {F9, true},
        {F10, true},             {ALT_X, c.takes_toggles},
        {ALT_N, c.takes_toggles}, {F3, c.takes_toggles},
        {F7, c.takes_toggles},   {F4, c.takes_toggles},
        {F1, false},             {UP, false},
        {F8, true},
    };
    for (const auto& k : keys) {
        if (k.key == F10) pc::push_key(ESC_KEY);   // ends the chat at once
        EXPECT_EQ(sysop_key_dispatch(k.key), k.taken ? 1 : 0) << std::hex << k.key;
    }
    EXPECT_EQ(pc::keys_waiting(), 0u);
    EXPECT_EQ(door.printer_on, c.takes_toggles ? 1 : 0);
    EXPECT_EQ(door.caller_alarm_on, c.takes_toggles ? 1 : 0);
    EXPECT_EQ(door.session_ended, 1);
    EXPECT_EQ(door.exit_reason, 3);
}

INSTANTIATE_TEST_SUITE_P(
    DropFiles, Dispatch,
    testing::Values(DispatchCase{"Pcboard", Drop::pcboard, true},
                    DispatchCase{"Dorinfo", Drop::dorinfo, true},
                    DispatchCase{"Generic", Drop::generic, true},
                    DispatchCase{"DoorSys", Drop::door_sys, false},
                    DispatchCase{"Callinfo", Drop::callinfo, false}),
    [](const testing::TestParamInfo<DispatchCase>& case_info) { return case_info.param.name; });

TEST(Dispatch, WithSysopKeysOffOnlyAltHIsTaken)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::pcboard, image);
    install_screen_guards();
    door.sysop_keys_off = 1;
    redraw_status();

    for (uint16_t key : {F5, F8, F9, F10, ALT_X, ALT_N, F3, F7, F4}) EXPECT_EQ(sysop_key_dispatch(key), 0);
    EXPECT_EQ(door.session_ended, 0);
    EXPECT_EQ(door.local_display, 1);
    EXPECT_EQ(sysop_key_dispatch(ALT_H), 1);
    EXPECT_EQ(door.status_page, 2);
}

TEST(Dispatch, AKeyNotTakenReachesTheInputAsAnExtendedKey)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::door_sys, image);
    install_screen_guards();
    pc::push_key(F3);
    pc::push_key(F8);
    EXPECT_EQ(poll_key(), F3);
    EXPECT_EQ(poll_key(), 0);   // F8 is taken and gone
    EXPECT_EQ(door.session_ended, 1);
}

// Local keys only; the caller's side of a chat is in the serial tests below.
TEST(Chat, ShowsTheSysopsKeysIgnoresArrowsAndEndsOnEsc)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    install_screen_guards();
    set_local_cursor(1, 1);
    const uint16_t keys[] = {0x2348, 0x1769, UP, 0x1C0D, 0x1E41, ESC_KEY, 0x2C5A};   // H i Up CR A ESC Z
    for (uint16_t key : keys) pc::push_key(key);

    chat_loop();

    EXPECT_EQ(pc.row(1).substr(0, 3), "Hi ");
    EXPECT_EQ(pc.row(2).substr(0, 2), "A ");
    EXPECT_EQ(pc::keys_waiting(), 1u);   // the Z after ESC is not the chat's
}

TEST(Chat, EndsWhenTheSessionEnds)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    install_screen_guards();
    set_local_cursor(1, 1);
    const uint16_t keys[] = {0x1E61, F8, 0x3062};   // a F8 b
    for (uint16_t key : keys) pc::push_key(key);

    chat_loop();

    EXPECT_EQ(door.exit_reason, 3);
    EXPECT_EQ(pc.row(1).substr(0, 2), "a ");
    EXPECT_EQ(pc::keys_waiting(), 1u);
}

TEST(Chat, F10InAChatIsTakenWithoutStartingASecondChat)
{
    VirtualPc pc;
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    install_screen_guards();
    const uint16_t keys[] = {0x1E61, F10, 0x3062, ESC_KEY, 0x2C5A};   // a F10 b ESC Z
    for (uint16_t key : keys) pc::push_key(key);
    // Should a second chat have started, this ends it instead of the Z.
    pc::at_time(pc::now_us() + 10'000'000, [] { pc::push_key(ESC_KEY); });

    EXPECT_EQ(sysop_key_dispatch(F10), 1);

    EXPECT_EQ(pc::keys_waiting(), 1u);   // one ESC ended the chat; the Z is left
    std::string screen;
    for (int row = 1; row <= 23; ++row) screen += pc.row(row) + "\n";
    EXPECT_EQ(screen.find("chat mode"), std::string::npos) << screen;
    EXPECT_EQ(pc.row(2).substr(0, 18), "Sysop chat ended. ");
}

TEST(SysopExit, F8DuringALongFileDisplayEndsTheDoorWithExitText3)
{
    VirtualPc pc;
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + "\r\n";
    pc.write_file("LONG.TXT", text);
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    door.local_mode = 1;
    door.screen_length = 0;   // no More prompt: only the sysop stops this one
    std::vector<uint8_t> work(2048);
    door.work_buffer = work.data();
    open_line(door.com_port);
    pc::push_key(F8);

    EXPECT_EQ(show_file("C:\\LONG.TXT"), 0);
    EXPECT_EQ(door.session_ended, 1);
    EXPECT_EQ(door.exit_reason, 3);
    close_door();

    std::string screen;
    for (int row = 1; row <= 23; ++row) screen += pc.row(row) + "\n";
    EXPECT_EQ(screen.find("line 300"), std::string::npos);
    EXPECT_NE(screen.find("Sysop has requested your return to the board..."), std::string::npos) << screen;
}

// A host whose shell looks at the door while it runs and leaves another
// colour behind, as a shell's own output through the console driver would.
class ShellHost : public RecordingHost {
public:
    bool start_program(const std::string& program) override
    {
        suspended_while_running = timer_suspended();
        speaker_on_while_running = pc::speaker_on();
        set_local_attribute(0x4F);
        return RecordingHost::start_program(program);
    }
    uint16_t suspended_while_running = 0;
    bool speaker_on_while_running = false;
};

struct ShellCase {
    const char* name;
    const char* comspec;   // nullptr: not set
    int status;
    size_t programs;
};

void PrintTo(const ShellCase& c, std::ostream* out) { *out << c.name; }

class Shell : public testing::TestWithParam<ShellCase> {};

TEST_P(Shell, RunsComspecWithTheTimerHeldAndComesBackToTheDoor)
{
    const ShellCase& c = GetParam();
    auto host = std::make_shared<ShellHost>();
    host->program_status = c.status;
    VirtualPc pc([&](pc::Config& config) {
        config.host = host;
        if (c.comspec != nullptr) config.environment["COMSPEC"] = c.comspec;
    });
    pc.write_file("COMMAND.COM", "");
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    install_screen_guards();
    set_local_cursor(5, 1);

    EXPECT_EQ(sysop_key_dispatch(F5), 1);

    ASSERT_EQ(host->programs_run.size(), c.programs);
    if (c.programs > 0) {
        EXPECT_EQ(host->programs_run[0], pc.path("COMMAND.COM").string());
        EXPECT_EQ(host->suspended_while_running, 1);
    }
    EXPECT_EQ(timer_suspended(), 0);
    EXPECT_EQ(local_attribute(), 7);   // as the console driver left it before the shell
    // The shell had the screen from row 23 and the door goes on from there,
    // so two line ends scroll the window.
    EXPECT_EQ(pc.row(4).substr(0, 44), "Sysop has exited to DOS, please standby ... ");
    EXPECT_EQ(pc.row(22).substr(0, 40), "Sysop has returned. Thanks for waiting. ");
    EXPECT_EQ(pc.row(24).substr(0, 17), "1 (2400 ) JOHN DO");
    EXPECT_EQ(pc.row(25).substr(45, 10), "ALT-H=Help");
}

// The tick that ends a beep is held while the shell runs.
TEST(Shell, ABeepStillSoundingEndsBeforeTheShellRuns)
{
    auto host = std::make_shared<ShellHost>();
    VirtualPc pc([&](pc::Config& config) {
        config.host = host;
        config.environment["COMSPEC"] = "C:\\COMMAND.COM";
    });
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    door.local_mode = 1;
    open_line(door.com_port);
    start_beep();   // an inactivity warning that has just begun
    ASSERT_TRUE(pc::speaker_on());

    EXPECT_EQ(sysop_key_dispatch(F5), 1);

    ASSERT_EQ(host->programs_run.size(), 1u);
    EXPECT_FALSE(host->speaker_on_while_running);
    EXPECT_FALSE(pc::speaker_on());
    EXPECT_EQ(beep_sounding(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Comspec, Shell,
    testing::Values(ShellCase{"ExitsNormally", "C:\\COMMAND.COM", 0, 1},
                    ShellCase{"CannotStart", "C:\\COMMAND.COM", -1, 1},
                    ShellCase{"NotSet", nullptr, 0, 0}),
    [](const testing::TestParamInfo<ShellCase>& case_info) { return case_info.param.name; });

}  // namespace
