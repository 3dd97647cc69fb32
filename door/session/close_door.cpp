#include "door/session/close_door.h"

#include "door/dropfile/pcboard_sys.h"
#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/serial/modem_control.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "door/session/end_session.h"
#include "door/session/session_log.h"
#include "pc/pc.h"

// A caller who stopped typing or ran out of time will not end a pause or
// start reading again: output held back would keep the node for the drain's
// whole bound. (A lost carrier ends the drain by itself.)
static bool caller_silent()
{
    return door.exit_reason == KEYBOARD_TIMEOUT || door.exit_reason == TIME_USED_UP;
}

// Why the door closes, in the sysop's words. A session that ended with the
// exit reason still at 0 was ended by Ctrl-Break (or SIGTERM), not by the
// caller's own E.
static void log_exit_reason()
{
    static const char* const reasons[EXIT_TEXT_COUNT] = {
        "caller left", "carrier lost", "keyboard inactivity", "sysop ended the session", "time expired",
    };
    LogLine line;
    log_begin(line, "exit");
    uint8_t reason = door.exit_reason;
    if (reason == 0 && door.session_ended == 1) log_add(line, "Ctrl-Break");
    else if (reason < EXIT_TEXT_COUNT) log_add(line, reasons[reason]);
    log_add(line, "reason");
    log_add_number(line, reason);
    log_end(line);
}

void close_door()
{
    door.closing = 1;
    bool written_back = false;
    if (door.drop_is_text == 0) written_back = write_back_drop_file();
    // A stuck transmitter would only hold the exit line back behind output
    // nobody will receive.
    if (door.tx_blocked == 1) discard_queued_output();
    bool held_past_grace = door.caller_line_lost == 0 && caller_silent() && drop_held_output_after_grace();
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
            end_session(CARRIER_LOST);
            door.local_display = 1;
            if (door.offhook_after_carrier_loss == 1) hang_up_off_hook();
        }
    }
    log_exit_reason();
    if (door.drop_is_text == 0) log_event("PCBOARD.SYS", written_back ? "written back" : "write-back failed");
    const char* exit_line = door.exit_texts[door.exit_reason];
    if (door.exit_text_to_caller == 1) put_ansi_text(exit_line);
    else local_console_text(exit_line);
    // A hold that outlasted the grace keeps the node no longer: the exit line
    // goes out if the line takes it now that the pause is let go, and is
    // dropped where CTS still holds it back.
    if (held_past_grace && line_status() == MUST_WAIT) discard_queued_output();

    // Its drain waits for the queued output, the exit line included, whatever
    // ended the session; a DigiBoard line skips that wait once the session
    // has ended.
    close_line();
}
