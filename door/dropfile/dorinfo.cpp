#include "door/common/text.h"
#include "door/dropfile/text_branches.h"
#include "door/session/door_session.h"

// Line 10's graphics mode: bit 0 is ANSI, bit 1 colour, 0 plain 7-bit text.
static void take_graphics_mode(LineCursor& cursor)
{
    uint16_t mode = static_cast<uint16_t>(take_number(cursor, 5));
    if (mode == 0) door.seven_bit = 1;
    uint16_t ansi = mode & 1u;
    uint16_t colour = (mode >> 1) & 1u;
    door.caller_ansi |= ansi | colour;
    door.ansi_capable |= ansi;
    door.caller_colour = colour;
}

// Twelve lines; the rest of the file is not looked at.
DoorOpenError read_dorinfo_lines(LineCursor& cursor)
{
    take_line(cursor, door.bbs_name, 63);
    take_joined_lines(cursor, door.sysop_name, 25);   // first and last name
    take_port_line(cursor);
    take_speed_line(cursor);
    skip_line(cursor);
    text_copy(door.caller_first_name, current_line(cursor), 15);
    take_joined_lines(cursor, door.caller_name, 25);
    take_line(cursor, door.caller_city, 24);
    take_graphics_mode(cursor);
    take_security_line(cursor);
    take_minutes_left(cursor);
    return DOOR_OPEN_OK;
}
