// Numbers and table columns straight to the caller and the local screen,
// without a buffer of the door's own; and text with ANSI sequences that
// reaches each caller in the form his terminal takes.
#ifndef TOLVARIN_DOOR_OUTPUT_FORMATTED_OUTPUT_H
#define TOLVARIN_DOOR_OUTPUT_FORMATTED_OUTPUT_H

#include <stdint.h>

// The decimal digits of `value`, a minus sign in front when negative.
void put_decimal(int32_t value);
// `text` left-aligned in a column of `width` characters: blanks after a
// shorter one, a longer one cut at the width, so the next column lines up.
void put_column(const char* text, uint16_t width);
// `value` right-aligned in `width` characters, blanks in front; a number
// longer than the width is shown whole rather than wrong.
void put_decimal_column(int32_t value, uint16_t width);
// Text with ANSI sequences: the local screen runs them all; the caller gets
// them as they stand when his terminal takes ANSI (door.caller_ansi) and
// colour (door.caller_colour), the text without its colour sequences when it
// takes ANSI but no colour, and the bare text when it takes no ANSI at all.
void put_ansi_or_plain(const char* text);

#endif
