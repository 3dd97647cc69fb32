// The sysop's status rows 24 and 25, their pages and the toggles.
#ifndef TOLVARIN_DOOR_CONSOLE_STATUS_LINES_H
#define TOLVARIN_DOOR_CONSOLE_STATUS_LINES_H

#include <stdint.h>

void draw_status();
void redraw_status();
void blank_status();
void status_help_key();
void set_sysop_flag(uint16_t key);
void toggle_printer();
void toggle_page_bell();
void toggle_caller_alarm();
void toggle_local_display();
uint16_t toggle_drop_flag(uint16_t flag, uint16_t offset);

#endif
