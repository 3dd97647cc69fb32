// The cursor over a split text drop file and the field takers that walk it.
// Every taker reads the line under the cursor and leaves the cursor at the
// start of the next line. The cursor never leaves the data: past the last
// line every line reads as empty, so a short file gives empty texts and
// zeros instead of whatever lies behind it in memory.
#ifndef TOLVARIN_DOOR_DROPFILE_FIELD_TAKERS_H
#define TOLVARIN_DOOR_DROPFILE_FIELD_TAKERS_H

#include <stdint.h>

struct LineCursor {
    const char* data;    // the lines one after the other, each ended by a NUL
    uint16_t position;   // start of the current line
    uint16_t end;        // the NUL that ends the last line
};

const char* current_line(const LineCursor& cursor);
void skip_line(LineCursor& cursor);

// At most `maximum` characters of the line; a longer line is cut.
void take_line(LineCursor& cursor, char* destination, uint16_t maximum);
// Decimal value of the first `maximum` (at most 7) characters of the line.
int16_t line_number(const LineCursor& cursor, uint16_t maximum);
int16_t take_number(LineCursor& cursor, uint16_t maximum);
// Bit 0 of the line's first character: "Y" and "-1" give 1, "N" gives 0.
uint16_t take_flag(LineCursor& cursor);
uint8_t first_character(const LineCursor& cursor);
// This line, one blank and the next line, cut at `maximum`; both lines are
// used up even when the first alone fills the field.
void take_joined_lines(LineCursor& cursor, char* destination, uint16_t maximum);
// The MM-DD-YY or MM-DD-YYYY date line as YYMMDD (destination holds 7
// bytes). A line without three numbers leaves the destination empty.
void take_date(LineCursor& cursor, char* destination);
// A whole line into a heap block of its own; false when memory is short.
bool take_heap_copy(LineCursor& cursor, char*& destination);

// The port line COMn (or COMn:): com_port_digit and com_port from the n.
// A line too short to hold the digit counts as no port at all.
void take_port_line(LineCursor& cursor);
// The speed line behind a port line: "Local" without a port (and the line
// is skipped), else its first five characters, and its number whole.
void take_speed_line(LineCursor& cursor);
// whole_speed from the line up to its first blank or comma (2400 of
// "2400 BAUD,N,8,1"), at most 11 characters.
void keep_whole_speed(const char* line);
// caller_name and, from its first word, caller_first_name.
void take_caller_name(LineCursor& cursor);
// security_level from the number, security_text as written.
void take_security_line(LineCursor& cursor);
// minutes_left_text as written, minutes_left from it.
void take_minutes_left(LineCursor& cursor);

#endif
