// The menu loop: pages of fifteen texts, W, H, E and text numbers.
#ifndef TOLVARIN_APP_READING_ROOM_H
#define TOLVARIN_APP_READING_ROOM_H

#include <stdint.h>

// The welcome screen and the help text, in the door's current directory.
extern const char welcome_file[];
extern const char help_file[];

void run_reading_room();
void show_help();
void show_text(int16_t slot);

#endif
