#include "door/dropfile/field_takers.h"

#include "door/common/text.h"
#include "door/dropfile/local_speed.h"
#include "door/session/door_session.h"
#include "pc/pc.h"

const char* current_line(const LineCursor& cursor)
{
    return cursor.position <= cursor.end ? cursor.data + cursor.position : "";
}

void skip_line(LineCursor& cursor)
{
    if (cursor.position > cursor.end) return;
    cursor.position = static_cast<uint16_t>(cursor.position + text_length(current_line(cursor)) + 1);
}

void take_line(LineCursor& cursor, char* destination, uint16_t maximum)
{
    text_copy(destination, current_line(cursor), maximum);
    skip_line(cursor);
}

int16_t line_number(const LineCursor& cursor, uint16_t maximum)
{
    char digits[8];
    text_copy(digits, current_line(cursor), maximum < 7 ? maximum : 7);
    return parse_decimal(digits);
}

int16_t take_number(LineCursor& cursor, uint16_t maximum)
{
    int16_t value = line_number(cursor, maximum);
    skip_line(cursor);
    return value;
}

uint8_t first_character(const LineCursor& cursor)
{
    return static_cast<uint8_t>(current_line(cursor)[0]);
}

uint16_t take_flag(LineCursor& cursor)
{
    uint16_t flag = first_character(cursor) & 1u;
    skip_line(cursor);
    return flag;
}

void take_joined_lines(LineCursor& cursor, char* destination, uint16_t maximum)
{
    text_copy(destination, current_line(cursor), maximum);
    skip_line(cursor);
    uint16_t used = text_length(destination);
    if (used < maximum && cursor.position <= cursor.end) {
        destination[used++] = ' ';
        text_copy(destination + used, current_line(cursor), static_cast<uint16_t>(maximum - used));
    }
    skip_line(cursor);
}

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The next run of digits from `at` as two characters: the last two of a
// longer run (the century of a year goes), a single digit with a 0 before
// it. False when the line has no more digits.
static bool take_two_digits(const char* line, uint16_t& at, char* two)
{
    while (line[at] != 0 && !is_digit(line[at])) ++at;
    if (line[at] == 0) return false;
    two[0] = '0';
    two[1] = '0';
    for (; is_digit(line[at]); ++at) {
        two[0] = two[1];
        two[1] = line[at];
    }
    return true;
}

// Month, day and year by their digits, whatever stands between them: BBS
// packages write 03-15-94, 03/15/94 and, today, 03/15/1994.
void take_date(LineCursor& cursor, char* destination)
{
    const char* line = current_line(cursor);
    char month[2], day[2], year[2];
    uint16_t at = 0;
    destination[0] = 0;
    if (take_two_digits(line, at, month) && take_two_digits(line, at, day) && take_two_digits(line, at, year)) {
        const char yymmdd[7] = {year[0], year[1], month[0], month[1], day[0], day[1], 0};
        text_copy(destination, yymmdd, 6);
    }
    skip_line(cursor);
}

bool take_heap_copy(LineCursor& cursor, char*& destination)
{
    const char* line = current_line(cursor);
    uint16_t n = text_length(line);
    char* copy = static_cast<char*>(allocate_memory(static_cast<uint16_t>(n + 1)));
    if (copy == nullptr) return false;
    text_copy(copy, line, n);
    destination = copy;
    skip_line(cursor);
    return true;
}

void take_port_line(LineCursor& cursor)
{
    const char* line = current_line(cursor);
    bool has_digit = text_length(line) > 3;
    door.com_port_digit[0] = has_digit ? line[3] : 0;
    door.com_port_digit[1] = 0;
    door.com_port = has_digit ? static_cast<int16_t>(static_cast<uint8_t>(line[3]) - '0') : 0;
    skip_line(cursor);
}

void take_speed_line(LineCursor& cursor)
{
    if (door.com_port == 0) {
        text_copy(door.connect_speed, LOCAL_SPEED_TEXT, 5);
        skip_line(cursor);
    } else {
        keep_whole_speed(current_line(cursor));
        take_line(cursor, door.connect_speed, 5);
    }
}

void keep_whole_speed(const char* line)
{
    uint16_t n = 0;
    for (; n + 1u < sizeof door.whole_speed && line[n] != 0 && line[n] != ' ' && line[n] != ','; ++n)
        door.whole_speed[n] = line[n];
    door.whole_speed[n] = 0;
}

void take_caller_name(LineCursor& cursor)
{
    take_line(cursor, door.caller_name, 25);
    uint16_t n = 0;
    while (n < 14 && door.caller_name[n] != 0 && door.caller_name[n] != ' ') ++n;
    text_copy(door.caller_first_name, door.caller_name, n);
}

void take_security_line(LineCursor& cursor)
{
    door.security_level = static_cast<uint8_t>(line_number(cursor, 5));
    take_line(cursor, door.security_text, 5);
}

void take_minutes_left(LineCursor& cursor)
{
    take_line(cursor, door.minutes_left_text, 5);
    door.minutes_left = parse_decimal(door.minutes_left_text);
}
