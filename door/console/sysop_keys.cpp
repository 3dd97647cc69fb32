// The sysop's hot keys. The dispatcher sees every extended key of the local
// keyboard before the caller's input does; a key it takes is gone.
#include "door/console/sysop_keys.h"

#include "door/console/status_lines.h"
#include "door/input/key_input.h"
#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/serial/line_access.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "door/session/end_session.h"
#include "door/session/heartbeat.h"
#include "door/session/session_log.h"
#include "door/time/timer_tick.h"
#include "pc/pc.h"

namespace {

// BIOS key words: scan code in the high byte, 0 in the low byte.
enum : uint16_t {
    KEY_ALT_H = 0x2300,
    KEY_ALT_X = 0x2D00,
    KEY_ALT_N = 0x3100,
    KEY_F3 = 0x3D00,
    KEY_F4 = 0x3E00,
    KEY_F5 = 0x3F00,
    KEY_F7 = 0x4100,
    KEY_F8 = 0x4200,
    KEY_F9 = 0x4300,
    KEY_F10 = 0x4400,
};

enum : uint8_t { CARRIAGE_RETURN = 13, LINE_FEED = 10, ESCAPE = 27 };

// The chat polls the keyboard through this dispatcher, so F10 reaches it again
// from inside a chat. A chat within the chat would take one more ESC to leave
// and one more stack frame for every F10 the key repeat delivers.
bool chat_running = false;

void log_sysop_switch(const char* what, uint16_t on)
{
    LogLine line;
    log_begin(line, "sysop");
    log_add(line, what);
    log_add(line, on ? "on" : "off");
    log_end(line);
}

// Keys that work whatever the drop file.
bool run_session_key(uint16_t key_word)
{
    switch (key_word) {
    case KEY_F5:
        log_event("sysop shell");
        sysop_shell();
        log_event("sysop shell ended");
        return true;
    case KEY_F8:
        log_event("sysop F8");
        end_session(SYSOP_REQUEST);
        return true;
    case KEY_F9:
        toggle_local_display();
        log_sysop_switch("local display", door.local_display);
        return true;
    case KEY_F10:
        if (!chat_running) {
            log_event("sysop chat");
            sysop_chat();
            log_event("sysop chat ended");
        }
        return true;
    default:
        return false;
    }
}

// The flag and toggle keys write PCBOARD.SYS-style switches that DOOR.SYS and
// CALLINFO.BBS doors pass on to the caller instead.
bool run_toggle_key(uint16_t key_word)
{
    switch (key_word) {
    case KEY_ALT_X:
        set_sysop_flag(1);
        log_event("sysop flag", "exit after call");
        return true;
    case KEY_ALT_N:
        set_sysop_flag(0);
        log_event("sysop flag", "sysop next");
        return true;
    case KEY_F3:
        toggle_printer();
        log_sysop_switch("printer", door.printer_on);
        return true;
    case KEY_F7:
        toggle_caller_alarm();
        log_sysop_switch("caller alarm", door.caller_alarm_on);
        return true;
    case KEY_F4:
        toggle_page_bell();
        log_sysop_switch("page bell", door.page_bell_on);
        return true;
    default:
        return false;
    }
}

// Both sides see every chat character; a carriage return becomes a new line.
void show_chat_character(uint8_t c)
{
    put_char(c);
    if (c == CARRIAGE_RETURN) put_char(LINE_FEED);
}

// DOS function 4Bh's parameter block: environment segment 0 gives the
// program a copy of the door's own, then the far addresses of the command
// tail and of the two FCBs DOS copies into the program's PSP.
struct ExecParameters {
    uint16_t environment_segment;
    uint16_t command_tail[2];
    uint16_t first_fcb[2];
    uint16_t second_fcb[2];
};

const char empty_command_tail[] = {0, '\r'};
// Drive 0 and a blank name: no file named on the command line. DOS copies
// up to 20 bytes of it.
const uint8_t blank_fcb[20] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
ExecParameters exec_parameters;

void store_far(uint16_t (&words)[2], const void* object)
{
    FarPointer at = far_pointer(object);
    words[0] = at.offset();
    words[1] = at.segment();
}

// DOS function 4Bh, load and execute, with an empty command tail: the caller
// waits until the program ends. A program that cannot start returns at once.
void run_program(const char* path)
{
    exec_parameters.environment_segment = 0;
    store_far(exec_parameters.command_tail, empty_command_tail);
    store_far(exec_parameters.first_fcb, blank_fcb);
    store_far(exec_parameters.second_fcb, blank_fcb);
    Registers registers;
    registers.ax = 0x4B00;
    registers.set_ds_dx(far_pointer(path));
    registers.set_es_bx(far_pointer(&exec_parameters));
    interrupt(0x21, registers);
}

bool uart_line_active()
{
    return (door.line_active & 1) != 0 && line_is_uart();
}

}  // namespace

uint16_t sysop_key_dispatch(uint16_t key_word)
{
    door.sysop_flag_key = 2;
    if (key_word == KEY_ALT_H) {
        status_help_key();
        return 1;
    }
    if (door.sysop_keys_off == 1) return 0;
    if (run_session_key(key_word)) return 1;
    if (door.drop_is_door_sys || door.drop_is_callinfo) return 0;
    return run_toggle_key(key_word) ? 1 : 0;
}

void sysop_chat()
{
    clear_screen();
    put_ansi_text(door.prompt_texts[3]);
    put_newline();
    chat_loop();
    clear_screen();
    put_ansi_text(door.prompt_texts[4]);
}

// Only the sysop's ESC ends the chat; the caller's ESC is just a character.
// An extended key the dispatcher did not take has a low byte of 0 and is
// ignored.
void chat_loop()
{
    chat_running = true;
    while (door.session_ended != 1) {
        uint8_t from_caller = static_cast<uint8_t>(poll_caller_key());
        if (from_caller != 0) show_chat_character(from_caller);
        uint8_t from_sysop = static_cast<uint8_t>(poll_local_key());
        if (from_sysop == 0) continue;
        if (from_sysop == ESCAPE) break;
        show_chat_character(from_sysop);
    }
    chat_running = false;
}

void sysop_shell()
{
    put_newline();
    put_ansi_text(door.prompt_texts[5]);
    put_newline();
    // No inactivity count, carrier watch or minute tick while the sysop is
    // away in the shell.
    suspend_timer();
    // A warning beep that has just begun would otherwise sound until the
    // sysop is back.
    end_beep();
    open_status_area();
    int16_t attribute = local_attribute();
    const char* comspec = get_environment("COMSPEC");
    if (comspec != nullptr && comspec[0] != 0) run_program(comspec);
    set_local_attribute(attribute);
    if (uart_line_active()) {
        // Whatever the shell's programs did to the UART is undone.
        InterruptsOff off;
        init_uart();
    }
    resume_timer();
    blank_status();
    redraw_status();
    put_newline();
    put_ansi_text(door.prompt_texts[6]);
    put_newline();
}

void sysop_keys_reset() { chat_running = false; }
