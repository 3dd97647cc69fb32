// The sysop's 80x25 screen: rows 1-23 are the caller window, rows 24-25 the
// status rows. Two write paths (character and console) and the guards on
// INT 10h and INT 21h that keep every writer inside the window.
#ifndef TOLVARIN_DOOR_OUTPUT_LOCAL_SCREEN_H
#define TOLVARIN_DOOR_OUTPUT_LOCAL_SCREEN_H

#include <stdint.h>

// Character path.
void local_put_char(uint8_t c);
void local_put_status_text(const char* text);
void local_write_cell(uint8_t c);
void local_advance();
void local_newline();

// Console path (DOS function 02h, through the ANSI console driver).
void local_console_text(const char* text);

// Cursor, attribute and screen; rows and columns 1-based.
void set_local_cursor(int16_t row, int16_t column);
int16_t local_cursor_row();
int16_t local_cursor_column();
int16_t set_local_attribute(int16_t attribute);
int16_t local_attribute();
void clear_local_screen();
void open_status_area();
void close_status_area();

// The guards, installed by line opening and removed by line closing.
void install_screen_guards();
void remove_screen_guards();
// The remembered attribute, window and cursor row and the replaced vectors
// back to their start values (kit_reset).
void local_screen_reset();

#endif
