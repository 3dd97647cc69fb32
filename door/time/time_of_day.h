// Date and clock texts from DOS, HH:MM parsing and whole-second delays.
#ifndef TOLVARIN_DOOR_TIME_TIME_OF_DAY_H
#define TOLVARIN_DOOR_TIME_TIME_OF_DAY_H

#include <stdint.h>

void format_date(char* buffer);    // 9 bytes: MM/DD/YY
void format_clock(char* buffer);   // 9 bytes: HH:MM:SS
void format_timestamp(char* buffer);   // 20 bytes: YYYY-MM-DD HH:MM:SS
int16_t parse_hhmm(const char* text);
void delay_seconds(uint16_t seconds);

#endif
