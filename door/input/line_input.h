// Line input with echo and backspace, and stacked commands ("5 ns;w").
#ifndef TOLVARIN_DOOR_INPUT_LINE_INPUT_H
#define TOLVARIN_DOOR_INPUT_LINE_INPUT_H

#include <stdint.h>

// `buffer` holds maximum + 1 bytes.
void input_line(char* buffer, uint16_t maximum);
void read_command_line();
void read_command_line_erased(int16_t extra);
uint16_t next_stacked_command();
// Where a continued scan of the command line picks up, back to its start
// (kit_reset).
void line_input_reset();

#endif
