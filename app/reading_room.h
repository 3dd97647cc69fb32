// The menu loop: pages of fifteen texts, W, H, E and text numbers.
#ifndef TOLVARIN_APP_READING_ROOM_H
#define TOLVARIN_APP_READING_ROOM_H

#include <stdint.h>

void run_reading_room();
void show_help();
void show_text(int16_t slot);

#endif
