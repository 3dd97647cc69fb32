// Every text the door shows: to the caller through the line and, mirrored,
// to the local screen; the colour vocabulary and the fixed control strings.
#ifndef TOLVARIN_DOOR_OUTPUT_OUTPUT_H
#define TOLVARIN_DOOR_OUTPUT_OUTPUT_H

#include <stdint.h>

extern const char* const colour_sequences[17];

void put_text(const char* text);
void put_ansi_text(const char* text);
void put_char(uint8_t byte);
void put_local_text(const char* text);
void put_remote_text(const char* text);
void put_newline();
void set_colour(int16_t colour);
void set_ansi(uint16_t flag);
void move_cursor(int16_t row, int16_t column);
void clear_to_eol();
void clear_line(int16_t row);
void clear_screen();
void erase_back(int16_t count);

#endif
