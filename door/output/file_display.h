// Paged display of a text or ANSI file with the "More" prompt.
#ifndef TOLVARIN_DOOR_OUTPUT_FILE_DISPLAY_H
#define TOLVARIN_DOOR_OUTPUT_FILE_DISPLAY_H

#include <stdint.h>
#include "door/session/door_session.h"

// 0 shown, stopped or aborted; 1 when the file does not open.
int16_t show_file(const char* path);
MoreChoice more_prompt();
void ctrl_k_watch_on();
void ctrl_k_watch_off();
uint16_t check_ctrl_k();

#endif
