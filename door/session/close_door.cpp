#include "door/session/close_door.h"

#include "door/dropfile/pcboard_sys.h"
#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/serial/modem_control.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "pc/pc.h"

enum { CARRIER_LOST = 1, KEYBOARD_TIMEOUT = 2, TIME_USED_UP = 4 };

// A caller who stopped typing or ran out of time will not end a pause or
// start reading again: output held back would keep the node for the drain's
// whole bound. (A lost carrier ends the drain by itself.)
static bool caller_silent()
{
    return door.exit_reason == KEYBOARD_TIMEOUT || door.exit_reason == TIME_USED_UP;
}

void close_door()
{
    if (door.drop_is_text == 0) write_back_drop_file();
    // A stuck transmitter would only hold the exit line back behind output
    // nobody will receive.
    if (door.tx_blocked == 1) discard_queued_output();
    if (door.caller_line_lost == 0 && caller_silent()) drop_held_output_after_grace();
    // What a display left queued goes out first, so the exit line finds room
    // and never meets a full queue's waits, which end with the session.
    if (door.caller_line_lost == 0 && drain_queued_output() == 1) discard_queued_output();
    if (door.caller_line_lost == 0) {
        put_newline();
        if (door.caller_colour != 0) set_colour(door.exit_colour);
        door.exit_text_to_caller = 1;
    } else {
        door.exit_text_to_caller = 0;
        // A line that is gone without sending having got stuck is a lost
        // carrier; the sysop then sees the exit line whatever the toggle.
        if (door.tx_blocked == 0) {
            door.exit_reason = CARRIER_LOST;
            door.local_display = 1;
            if (door.offhook_after_carrier_loss == 1) hang_up_off_hook();
        }
    }
    const char* exit_line = door.exit_texts[door.exit_reason];
    if (door.exit_text_to_caller == 1) put_ansi_text(exit_line);
    else local_console_text(exit_line);

    // Its drain waits for the queued output, the exit line included, whatever
    // ended the session; a DigiBoard line skips that wait once the session
    // has ended.
    close_line();
}
