// Any text shown with paging, ANSI art or not, leaves the status rows as they
// were drawn and the cursor inside the caller window. The first byte picks
// the page length; a reader presses Enter at every prompt.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/output/file_display.h"
#include "door/output/local_screen.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "door/time/timer_tick.h"
#include "fuzz_pc.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

const uint64_t enter_every_us = 20000;
const uint64_t give_up_after_us = 50ull * 1000000ull;

void keep_pressing_enter()
{
    if (pc::keys_waiting() == 0) pc::push_key(0x1C0D);
    pc::at_time(pc::now_us() + enter_every_us, keep_pressing_enter);
}

void draw_status_rows()
{
    open_status_area();
    set_local_cursor(24, 1);
    local_console_text(std::string(80, '=').c_str());
    local_console_text(std::string(79, '#').c_str());
    set_local_cursor(25, 1);
    close_status_area();
}

// The screen goes with the finding, so the damage can be seen at once.
void show_screen_and_abort()
{
    fprintf(stderr, "cursor %d %d\n", pc::cursor_row(), pc::cursor_column());
    for (int r = 0; r < 25; ++r) fprintf(stderr, "%2d|%s|\n", r + 1, pc::screen_row_text(r).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::string path = put_input_file("TEXT.ANS", data + 1, size - 1);
    door.local_mode = 1;
    door.local_display = 1;
    door.minutes_left = 24 * 60;
    door.screen_length = data[0] % 30;
    door.work_buffer = static_cast<uint8_t*>(allocate_memory(2048));
    set_local_attribute(7);
    open_line(0);
    draw_status_rows();
    const std::string row24 = pc::screen_row_text(23), row25 = pc::screen_row_text(24);
    pc::at_time(pc::now_us() + enter_every_us, keep_pressing_enter);
    pc::at_time(pc::now_us() + give_up_after_us, [] { door.session_ended = 1; });

    const uint64_t started_us = pc::now_us();
    show_file(path.c_str());

    // A text of many bells can keep the display going past the turn of the
    // minute (each bell sounds for a while), and then the door redraws its
    // status rows with the new time, as it should.
    bool minute_turned = pc::now_us() - started_us >= 59ull * 1000000ull;
    if (!minute_turned && (pc::screen_row_text(23) != row24 || pc::screen_row_text(24) != row25)) {
        show_screen_and_abort();
    }
    if (pc::cursor_row() > 22) show_screen_and_abort();
    close_line();
    release_memory(door.work_buffer);
    return 0;
}
