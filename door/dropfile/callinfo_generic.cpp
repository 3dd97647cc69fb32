#include "door/common/text.h"
#include "door/dropfile/local_speed.h"
#include "door/dropfile/text_branches.h"
#include "door/session/door_session.h"

// Line 2 of CALLINFO.BBS holds a code for the connect speed. A code outside
// the table leaves the speed empty rather than guessing one.
static void take_speed_code(LineCursor& cursor)
{
    static const char* const speeds[6] = {"2400", "300", "1200", "9600", "19200", "Local"};
    uint8_t code = static_cast<uint8_t>(first_character(cursor) - '0');
    if (code < 6) text_copy(door.connect_speed, speeds[code], 5);
    skip_line(cursor);
}

// Line 6 begins with C for colour or M for monochrome; an empty line gives
// no colour.
static void take_colour_line(LineCursor& cursor)
{
    uint8_t first = first_character(cursor);
    door.caller_colour = first == 0 ? 0 : (static_cast<uint16_t>(first - 'M') >> 1) & 1u;
    door.caller_ansi |= door.caller_colour;
    take_line(cursor, door.graphics_text, 5);
}

DoorOpenError read_callinfo_lines(LineCursor& cursor)
{
    take_caller_name(cursor);
    take_speed_code(cursor);
    take_line(cursor, door.caller_city, 24);
    take_security_line(cursor);
    take_minutes_left(cursor);
    take_colour_line(cursor);
    take_line(cursor, door.caller_password, 12);
    door.user_record_number = static_cast<uint16_t>(take_number(cursor, 5));
    door.times_on = static_cast<uint16_t>(take_number(cursor, 5));
    take_line(cursor, door.logon_time, 5);
    skip_line(cursor);
    if (!take_heap_copy(cursor, door.conference_list)) return OUT_OF_MEMORY;
    take_line(cursor, door.max_daily_files_text, 5);
    take_line(cursor, door.callinfo_line_14, 5);
    take_line(cursor, door.daily_download_kb_text, 5);
    door.download_kb_limit = static_cast<uint16_t>(take_number(cursor, 5));
    take_line(cursor, door.caller_voice_phone, 13);
    skip_line(cursor);
    door.expert_mode = take_flag(cursor);
    take_line(cursor, door.default_protocol, 15);
    take_line(cursor, door.last_files_scan_date, 8);
    door.times_on = static_cast<uint16_t>(take_number(cursor, 5));   // wins over line 9
    door.screen_length = static_cast<uint8_t>(take_number(cursor, 3));
    take_line(cursor, door.callinfo_line_24, 10);
    take_line(cursor, door.uploads_text, 5);
    take_line(cursor, door.downloads_text, 5);
    door.data_bits = first_character(cursor);
    skip_line(cursor);
    skip_line(cursor);
    if (speed_is_local(current_line(cursor))) text_copy(door.connect_speed, LOCAL_SPEED_TEXT, 5);
    skip_line(cursor);
    take_port_line(cursor);
    // No port, no line to a caller: the sysop is the caller, as COM0 means
    // in every other kind.
    if (door.com_port == 0) text_copy(door.connect_speed, LOCAL_SPEED_TEXT, 5);
    take_line(cursor, door.birth_date, 8);
    take_line(cursor, door.port_speed, 5);
    door.callinfo_line_33_flag = first_character(cursor) == 'F' ? 0 : 1;
    skip_line(cursor);
    door.error_correcting = take_flag(cursor);
    skip_line(cursor);
    skip_line(cursor);
    take_line(cursor, door.node_text, 3);
    take_line(cursor, door.callinfo_line_38, 5);
    return DOOR_OPEN_OK;
}

DoorOpenError read_generic_lines(LineCursor& cursor)
{
    take_line(cursor, door.sysop_name, 15);
    take_port_line(cursor);
    if (door.com_port == 0) text_copy(door.connect_speed, LOCAL_SPEED_TEXT, 5);
    take_minutes_left(cursor);
    return DOOR_OPEN_OK;
}
