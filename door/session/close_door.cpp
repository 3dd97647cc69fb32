#include "door/session/close_door.h"

#include "door/dropfile/pcboard_sys.h"
#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/serial/modem_control.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "pc/pc.h"

enum { CARRIER_LOST = 1 };

// A stuck transmitter would only hold the exit line back behind output
// nobody will receive.
static void discard_queued_output()
{
    disable_interrupts();
    door.tx_count = 0;
    door.tx_tail = 0;
    door.tx_head = 0;
    door.xoff_paused = 0;
    enable_interrupts();
}

void close_door()
{
    if (door.drop_is_text == 0) write_back_drop_file();
    if (door.tx_blocked == 1) discard_queued_output();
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

    // The drain wait of line closing gives up once the session has ended; the
    // exit line must still get out, except on a DigiBoard line.
    uint16_t ended = door.session_ended;
    if (door.use_digi != 1) door.session_ended = 0;
    close_line();
    door.session_ended = ended;
}
