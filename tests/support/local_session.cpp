#include "support/local_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "door/output/local_screen.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "door/time/time_of_day.h"
#include "pc/machine.h"
#include "pc/pc.h"

const char* const more_cue = "(NS)nonstop? ";
const char* const enter_cue = " Press (Enter) to continue: ";

namespace {

std::string written;
InterruptVector guarded_dos;

void console_tap(Registers& registers)
{
    if (registers.ah() == 0x02) written += static_cast<char>(registers.dl());
    chain_to(guarded_dos, registers);
}

std::deque<std::pair<std::string, std::string>> steps;
const uint64_t look_interval_us = 5000;

bool cue_before_cursor(const std::string& cue)
{
    int column = pc::cursor_column();
    if (static_cast<size_t>(column) < cue.size()) return false;
    return pc::screen_row_text(pc::cursor_row()).compare(static_cast<size_t>(column) - cue.size(), cue.size(), cue) == 0;
}

void look_at_the_screen()
{
    if (!steps.empty() && pc::keys_waiting() == 0 && cue_before_cursor(steps.front().first)) {
        type_keys(steps.front().second);
        steps.pop_front();
    }
    if (!steps.empty()) pc::at_time(pc::now_us() + look_interval_us, look_at_the_screen);
}

}  // namespace

void open_local_session()
{
    door.local_mode = 1;
    door.local_display = 1;
    door.work_buffer = static_cast<uint8_t*>(allocate_memory(2048));
    set_local_attribute(7);
    // Door opening notes when the door opened; a day's allowance keeps the
    // time check quiet in every test that is not about time.
    format_clock(door.clock_text);
    format_clock(door.door_start_text);
    door.minutes_left = 24 * 60;
    open_line(door.com_port);
    guarded_dos = get_vector(0x21);
    set_vector(0x21, console_tap, InterruptKind::SOFTWARE);
    written.clear();
    // A door waiting for keys nobody types would spin for ever; end the
    // session instead and say so.
    pc::at_time(pc::now_us() + 3600ull * 1000000ull, [] {
        ADD_FAILURE() << "the door was still waiting after an hour of virtual time";
        door.session_ended = 1;
    });
}

const std::string& console_output() { return written; }
void clear_console_output() { written.clear(); }

void type_keys(const std::string& keys)
{
    for (unsigned char c : keys) pc::push_key(c == '\r' ? uint16_t{KEY_ENTER} : uint16_t{c});
}

void type_when_shown(const std::string& cue, const std::string& keys)
{
    steps.emplace_back(cue, keys);
    if (steps.size() == 1) pc::at_time(pc::now_us() + look_interval_us, look_at_the_screen);
}

size_t typing_steps_left() { return steps.size(); }
