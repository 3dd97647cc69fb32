#include "door/dropfile/text_branches.h"
#include "door/session/door_session.h"

// Line 20: GR, NG or 7E; only the second character decides. A line without
// one gives neither colour nor 7-bit text.
static void take_graphics_line(LineCursor& cursor)
{
    const char* line = current_line(cursor);
    uint8_t code = line[0] != 0 ? static_cast<uint8_t>(line[1]) : 0;
    if (code == 0) {
        door.caller_colour = 0;
        door.seven_bit = 0;
    } else {
        door.caller_colour = (code & 1u) == 0 ? 1 : 0;
        door.seven_bit = (code & 2u) == 0 ? 1 : 0;
        door.caller_ansi |= door.caller_colour;
    }
    skip_line(cursor);
}

// The 31- and 35-line forms stop early; any other count reads all 52 lines,
// those the file does not have reading as empty.
DoorOpenError read_door_sys_lines(LineCursor& cursor)
{
    door.drop_is_door_sys = 1;
    take_port_line(cursor);
    take_speed_line(cursor);
    door.data_bits = first_character(cursor);
    skip_line(cursor);
    take_line(cursor, door.node_text, 3);
    take_line(cursor, door.port_speed, 5);
    door.minutes_used_today = 0;
    door.local_display = take_flag(cursor);
    door.printer_on = take_flag(cursor);
    door.page_bell_on = take_flag(cursor);
    door.caller_alarm_on = take_flag(cursor);
    take_caller_name(cursor);
    take_line(cursor, door.caller_city, 24);
    take_line(cursor, door.caller_voice_phone, 13);
    take_line(cursor, door.caller_data_phone, 13);
    take_line(cursor, door.caller_password, 12);
    take_security_line(cursor);
    door.times_on = static_cast<uint16_t>(take_number(cursor, 5));
    take_date(cursor, door.last_date_on);
    take_line(cursor, door.seconds_left_text, 5);
    take_minutes_left(cursor);
    take_graphics_line(cursor);
    door.screen_length = static_cast<uint8_t>(take_number(cursor, 3));
    door.expert_mode = take_flag(cursor);
    if (!take_heap_copy(cursor, door.conference_list)) return OUT_OF_MEMORY;
    door.conference = take_number(cursor, 3);
    take_date(cursor, door.expiration_date);
    door.user_record_number = static_cast<uint16_t>(take_number(cursor, 5));
    take_line(cursor, door.default_protocol, 15);
    take_line(cursor, door.uploads_text, 5);
    take_line(cursor, door.downloads_text, 5);
    take_line(cursor, door.daily_download_kb_text, 5);
    door.download_kb_limit = static_cast<uint16_t>(take_number(cursor, 5));
    if (door.drop_line_count == 31) return DOOR_OPEN_OK;

    take_line(cursor, door.birth_date, 8);
    take_line(cursor, door.main_dir_path, 81);
    take_line(cursor, door.gen_dir_path, 81);
    take_line(cursor, door.sysop_name, 15);
    if (door.drop_line_count == 35) return DOOR_OPEN_OK;

    take_line(cursor, door.caller_alias, 15);
    take_line(cursor, door.event_time, 5);
    door.error_correcting = take_flag(cursor);
    door.ansi_capable = take_flag(cursor);
    door.caller_ansi |= door.ansi_capable;
    door.record_locking = take_flag(cursor);
    take_line(cursor, door.default_colour, 2);
    door.credit_minutes = take_number(cursor, 5);
    take_line(cursor, door.last_files_scan_date, 8);
    take_line(cursor, door.logon_time, 5);
    take_line(cursor, door.last_call_time, 5);
    take_line(cursor, door.max_daily_files_text, 5);
    take_line(cursor, door.files_today_text, 4);
    take_line(cursor, door.upload_kb_total_text, 10);
    take_line(cursor, door.download_kb_total_text, 10);
    take_line(cursor, door.caller_comment, 30);
    take_line(cursor, door.doors_opened_text, 5);
    take_line(cursor, door.messages_left_text, 5);
    return DOOR_OPEN_OK;
}
