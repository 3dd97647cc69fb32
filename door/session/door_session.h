// The door kit's whole shared state: one record for the run of the program.
// Every part of the kit reads and writes these fields directly; the interrupt
// handlers (timer, UART, Ctrl-Break, screen guards) write the ones marked (H).
// Each group says which modules own (write) its fields and which only read.
// Flags are 16-bit words holding 0 or 1 unless noted as 8-bit.
// Handlers only ever run inside a call into the PC (pc/pc.h), which the
// compiler cannot see through, so the main line reads every (H) field afresh
// after any such call without needing volatile.
#ifndef TOLVARIN_DOOR_SESSION_DOOR_SESSION_H
#define TOLVARIN_DOOR_SESSION_DOOR_SESSION_H

#include <stdint.h>
#include <stddef.h>

// Result of open_door and of the drop-file readers.
enum DoorOpenError : int16_t {
    DOOR_OPEN_OK = 0,
    DROP_FILE_OPEN_FAILED = 1,
    DROP_FILE_READ_FAILED = 2,
    UNKNOWN_DROP_FILE_KIND = 3,
    PORT_OPTION_SYNTAX = 7,
    PORT_DRIVER_MISSING = 8,
    OUT_OF_MEMORY = 9,
};

enum MoreChoice : int16_t { NONSTOP = 0, CONTINUE = 1, STOP = 2 };

enum LineStatus : int16_t { CLEAR_TO_SEND = 0, MUST_WAIT = 1, NO_CARRIER = 3 };

// Why the session ended; the values index exit_texts.
enum ExitReason : uint8_t {
    CALLER_LEFT = 0,
    CARRIER_LOST = 1,
    KEYBOARD_TIMEOUT = 2,
    SYSOP_REQUEST = 3,
    TIME_USED_UP = 4,
};

enum { PROMPT_TEXT_COUNT = 12, EXIT_TEXT_COUNT = 5 };

// Texts of width n take n + 1 bytes.
struct DoorSession {
    // Group 1: the application's settings and hooks.
    // Written by the application before open_door (app/; the two idle minutes
    // through set_inactivity_limits, input/key_input); door_session_reset
    // fills the text tables. The kit only reads them, except bell_muted, which
    // the sysop's bell key toggles (console/status_lines).
    const char* program_name = "";
    const char** prompt_texts = nullptr;
    const char** exit_texts = nullptr;
    uint16_t offhook_after_carrier_loss = 0;
    uint16_t bell_muted = 0;
    uint8_t idle_warn_minute = 2;
    uint8_t idle_limit_minute = 5;
    int16_t exit_colour = 13;
    uint16_t status_line_off = 0;
    uint16_t sysop_keys_off = 0;

    // Group 2: control of the session.
    // session_ended and exit_reason change only through end_session
    // (session/end_session), called by the timer's carrier and inactivity
    // watches, the time check, the sysop's F8, Ctrl-Break, the port driver
    // and closing; every wait and input loop, the reading room and closing
    // read them. caller_line_lost: the carrier watch (serial/modem_control)
    // and the port driver. keyboard_timed_out: the timer (time/timer_tick).
    // local_mode: open_door and serial/drivers. local_display: the drop-file
    // readers, the sysop's display key (console/status_lines) and closing.
    // exit_text_to_caller and closing: closing (session/close_door).
    uint16_t session_ended = 0;        // (H)
    uint8_t exit_reason = 0;           // (H) index into exit_texts
    uint8_t closing = 0;               // 1 from close_door's start: its lines go to the caller
    uint16_t local_mode = 0;                    // bit 0 tested
    uint16_t local_display = 0;
    uint16_t caller_line_lost = 0;     // (H)
    uint16_t keyboard_timed_out = 0;   // (H)
    uint16_t exit_text_to_caller = 1;

    // Group 3: the drop file itself.
    // Written by the drop-file readers (dropfile/) and open_door at opening.
    // Afterwards the sysop's toggles (console/status_lines) and the time
    // check (time/time_left) change bytes of the image, and closing writes it
    // back (dropfile/pcboard_write_back); everyone else only reads.
    uint16_t drop_is_pcboard = 0;
    uint16_t drop_is_callinfo = 0;
    uint16_t drop_is_dorinfo = 0;
    uint16_t drop_is_door_sys = 0;
    uint16_t drop_is_generic = 0;
    uint16_t drop_is_door32 = 0;
    uint16_t pcboard_layout_a = 0;
    uint8_t drop_is_text = 0;
    uint16_t drop_file_handle = 0;
    uint8_t* drop_file_image = nullptr;
    uint16_t drop_file_size = 0;
    uint8_t drop_line_count = 0;

    // Group 4: the caller and the BBS, as read from the drop file.
    // Written by the drop-file readers (dropfile/) and open_door (com_port,
    // node_text) at opening. Afterwards only the sysop's toggles (printer,
    // page bell, caller alarm: console/status_lines) and set_ansi (output/)
    // write here; the status lines, prompts, output and closing read.
    char caller_name[26] = {};
    char caller_first_name[16] = {};
    char caller_city[25] = {};
    char caller_password[13] = {};
    char caller_alias[16] = {};
    char caller_comment[31] = {};
    char caller_data_phone[14] = {};
    char caller_voice_phone[14] = {};
    char connect_speed[6] = {};
    // The connect speed whole, for the session log (a DOOR32.SYS's 115200):
    // connect_speed keeps the five characters the status rows have room for.
    // Empty where the kind has no speed line; the log then takes connect_speed.
    char whole_speed[12] = {};
    char port_speed[6] = {};
    int16_t com_port = 0;
    char com_port_digit[2] = {};
    char node_text[6] = {' ', ' ', ' ', ' ', ' ', 0};
    char node_chat_status[2] = {};
    char sysop_flag[2] = {};
    uint16_t user_record_number = 0;
    uint8_t security_level = 0;
    char security_text[6] = {};
    char bbs_name[64] = {};
    char sysop_name[26] = {};
    uint16_t caller_colour = 0;   // bit 0 tested
    uint16_t caller_ansi = 0;
    uint16_t ansi_capable = 0;
    uint16_t seven_bit = 0;
    uint16_t error_correcting = 0;
    uint16_t expert_mode = 0;
    uint16_t printer_on = 0;
    uint16_t page_bell_on = 0;
    uint16_t caller_alarm_on = 0;
    uint16_t record_locking = 0;
    uint8_t screen_length = 23;
    uint16_t data_bits = 0;
    char default_protocol[16] = {};
    char default_colour[3] = {};
    uint16_t times_on = 0;
    int16_t conference = 0;
    char* conference_list = nullptr;     // its own heap block
    uint8_t conferences_joined[6] = {};  // 5 raw bytes and a NUL
    uint8_t conferences_scanned[6] = {};
    uint8_t memorized_message[4] = {};
    char language[5] = {};
    char last_date_on[7] = {};           // YYMMDD
    char last_call_time[6] = {};         // HH:MM
    char expiration_date[7] = {};        // YYMMDD
    char birth_date[9] = {};
    char last_files_scan_date[9] = {};
    uint16_t download_kb_limit = 0;
    char uploads_text[6] = {};
    char downloads_text[6] = {};
    char daily_download_kb_text[6] = {};
    char max_daily_files_text[6] = {};
    char files_today_text[5] = {};
    char upload_kb_total_text[11] = {};
    char download_kb_total_text[11] = {};
    char doors_opened_text[6] = {};
    char messages_left_text[6] = {};
    char main_dir_path[82] = {};
    char gen_dir_path[82] = {};
    char graphics_text[6] = {};
    char callinfo_line_14[6] = {};
    char callinfo_line_38[6] = {};
    char callinfo_line_24[11] = {};
    uint8_t callinfo_line_33_flag = 0;
    char pcboard_tail_text[9] = {};
    uint16_t pcboard_tail_word_1 = 0;
    uint16_t pcboard_tail_word_2 = 0;
    uint8_t pcboard_tail_byte_1 = 0;
    uint8_t pcboard_tail_byte_2 = 0;
    uint8_t pcboard_tail_byte_3 = 0;
    char minutes_left_text[6] = {};
    char seconds_left_text[6] = {};

    // Group 5: time.
    // Owned by time/: time_left keeps the minutes, credit and event, the tick
    // handler (time/timer_tick) the (H) counts; the drop-file readers and
    // open_door fill them at opening. minute_tick is taken back by whoever
    // redraws the status lines (console/status_lines, input/line_input) and
    // raised by a cleared local screen (output/local_screen); every key
    // clears the idle counts (input/key_input, and the port driver for the
    // caller's bytes).
    char today_text[9] = {};        // MM/DD/YY
    char clock_text[9] = {};        // HH:MM:SS
    char door_start_text[9] = {};   // HH:MM:SS
    char logon_time[6] = {};        // HH:MM
    char event_time[6] = {};        // HH:MM
    int16_t minutes_left = 0;
    int16_t minutes_allowed = 0;
    int16_t logon_minute = 0;
    int16_t minutes_used_today = 0;
    int16_t conference_add_minutes = 0;
    int16_t credit_minutes = 0;
    int16_t saved_credit_minutes = 0;
    uint16_t event_active = 0;
    uint16_t event_slide = 0;
    uint16_t minute_tick = 0;    // (H)
    uint8_t idle_minutes = 0;    // (H)
    uint8_t idle_seconds = 0;    // (H)

    // Group 6: the serial line.
    // Owned by serial/: the port driver keeps the queues and the UART's state
    // (its interrupt handler writes the (H) fields), modem_control the line
    // states, tx_blocked and the drain, drivers the FOSSIL or DigiBoard
    // choice. uart_base and the IRQ fields come from open_door's port option
    // or the COM table (serial/com_ports); vectors_hooked from
    // session/vector_hooks. The status lines, the sysop keys, the file
    // display, the timer and closing read.
    uint16_t use_fossil = 0;
    uint16_t use_digi = 0;
    uint8_t line_active = 0;              // bit 0 tested
    uint16_t uart_base = 0;
    uint8_t irq_vector = 0;
    uint8_t irq_mask_bit = 0;
    uint8_t eoi_command = 0;
    uint16_t port_from_option = 0;
    uint8_t rx_buffer[128] = {};
    uint16_t rx_head = 0;        // (H)
    uint16_t rx_tail = 0;
    uint16_t rx_count = 0;       // (H)
    uint8_t rx_flow_stopped = 0; // (H)
    uint8_t tx_buffer[2048] = {};
    uint16_t tx_head = 0;
    uint16_t tx_tail = 0;        // (H)
    uint16_t tx_count = 0;       // (H)
    uint16_t tx_active = 0;      // (H)
    uint16_t tx_burst = 0;
    uint8_t ier_shadow = 0;      // (H)
    uint8_t xoff_paused = 0;     // (H)
    uint8_t resume_pending = 0;  // (H)
    uint16_t tqueue_overflows = 0;
    uint16_t fossil_init_function = 0x1C00;
    uint16_t digi_idle_level = 0;
    uint8_t vectors_hooked = 0;           // bit 0 tested
    uint16_t tx_blocked = 0;
    uint16_t dsr_state = 0;
    uint16_t dtr_state = 0;
    uint16_t dcd_state = 0;
    uint16_t carrier_watch_on_send = 1;
    uint16_t drain_steps = 100;
    uint16_t drain_passes = 0;

    // Group 7: terminal output, input and file display.
    // Owned by input/ (line_input: command_line, the stacked commands, the
    // echo; key_input and session/heartbeat: key_source and the local and
    // caller keys) and output/file_display (display_abort, ctrl_k_watch; the
    // UART handler raises display_abort on the caller's Ctrl-K). open_door
    // allocates work_buffer. The reading room reads command_line.
    uint8_t ansi_scratch[16] = {};
    uint8_t* work_buffer = nullptr;
    uint16_t display_abort = 0;  // (H)
    uint16_t ctrl_k_watch = 0;
    char command_line[128] = {};
    char stacked_param[128] = {};
    uint16_t stack_tokenising = 0;
    uint8_t echo_char = 0;
    uint16_t key_source = 0;              // 0 none, 1 local keyboard, 2 caller
    uint16_t last_local_key = 0;
    uint16_t local_key_extended = 0;
    uint16_t caller_nul_pending = 0;

    // Group 8: the sysop console.
    // Owned by console/ (status_lines; sysop_keys for the flag key); open_door
    // draws the first status lines. The local screen reads status_drawing.
    uint16_t status_page = 1;
    uint16_t status_drawing = 0;
    char status_text_1[81] = {};
    char status_text_2[81] = {};
    char blank_line[81] = {};             // 80 blanks, filled by door_session_reset
    uint16_t sysop_flag_key = 2;
};

extern DoorSession door;

// The kit's own texts; an application may replace single entries.
extern const char* default_prompt_texts[PROMPT_TEXT_COUNT];
extern const char* default_exit_texts[EXIT_TEXT_COUNT];

// What a caller already on a line is told when the drop file makes the
// session local (on Linux, once the door opens: set it before open_door).
// Kept beside the record, not in it, so a DOS program, where no host sends
// it, carries none of it.
extern const char default_local_session_text[];
extern const char* local_session_text;

// Puts every field back to its start value (program start; tests and fuzzers
// call it between runs).
void door_session_reset();

#endif
