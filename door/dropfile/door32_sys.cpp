// DOOR32.SYS: eleven lines, one value a line, written by BBSes that hand the
// door the caller's connection rather than a modem port.
//   1 comm type: 0 local, 1 serial, 2 telnet    7 alias
//   2 comm or socket handle                     8 security level
//   3 baud rate                                 9 minutes left
//   4 BBS name and version                     10 emulation: 0 ASCII, 1 ANSI,
//   5 user record number                          2 Avatar, 3 RIP, 4 Max Graphics
//   6 real name                                11 node number
// The handle belongs to the host, which puts that connection behind COM1
// before the PC starts; the door only needs to know that its caller is there.
#include "door/common/text.h"
#include "door/dropfile/local_speed.h"
#include "door/dropfile/text_branches.h"
#include "door/session/door_session.h"

namespace {

enum : uint8_t { COMM_LOCAL = 0, COMM_TELNET = 2, EMULATION_ANSI = 1, EMULATION_MAX_GRAPHICS = 4 };

// The comm type as one digit 0-2 (blanks after it aside); anything else
// leaves the door not knowing how its caller is connected.
bool take_comm_type(LineCursor& cursor, uint8_t& comm_type)
{
    const char* line = current_line(cursor);
    comm_type = static_cast<uint8_t>(line[0] - '0');
    uint16_t n = 1;
    while (line[0] != 0 && line[n] == ' ') ++n;
    skip_line(cursor);
    return line[0] != 0 && line[n] == 0 && comm_type <= COMM_TELNET;
}

// Every terminal past plain ASCII in the list also takes ANSI sequences;
// a value the list does not know gets plain text, which every terminal shows.
void take_emulation(LineCursor& cursor)
{
    int16_t emulation = take_number(cursor, 1);
    uint16_t ansi = emulation >= EMULATION_ANSI && emulation <= EMULATION_MAX_GRAPHICS ? 1 : 0;
    door.caller_ansi = ansi;
    door.caller_colour = ansi;
    door.ansi_capable = ansi;
}

}  // namespace

DoorOpenError read_door32_lines(LineCursor& cursor)
{
    uint8_t comm_type = COMM_LOCAL;
    if (!take_comm_type(cursor, comm_type)) return DROP_FILE_READ_FAILED;
    skip_line(cursor);   // the handle
    // Serial or telnet, the caller's connection is the line behind COM1.
    door.com_port = comm_type == COMM_LOCAL ? 0 : 1;
    door.com_port_digit[0] = static_cast<char>('0' + door.com_port);
    door.com_port_digit[1] = 0;
    if (comm_type == COMM_LOCAL) {
        text_copy(door.connect_speed, LOCAL_SPEED_TEXT, 5);
        skip_line(cursor);
    } else {
        text_copy(door.port_speed, current_line(cursor), 5);
        keep_whole_speed(current_line(cursor));
        take_line(cursor, door.connect_speed, 5);
    }
    take_line(cursor, door.bbs_name, 63);
    door.user_record_number = static_cast<uint16_t>(take_number(cursor, 5));
    take_caller_name(cursor);
    take_line(cursor, door.caller_alias, 15);
    take_security_line(cursor);
    // A file that stops before the minutes would throw the caller out at
    // once for want of time; better to say the file is unreadable.
    if (cursor.position >= cursor.end) return DROP_FILE_READ_FAILED;
    take_minutes_left(cursor);
    take_emulation(cursor);
    // Without a node line the node text keeps its blanks.
    if (cursor.position < cursor.end) take_line(cursor, door.node_text, 5);
    return DOOR_OPEN_OK;
}
