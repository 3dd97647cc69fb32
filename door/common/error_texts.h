// What the kit's error numbers mean, in English, for the sysop: a door that
// does not open has no caller to tell yet, so these go to standard output or
// the session log. A number the kit never gives reads "unknown error".
#ifndef TOLVARIN_DOOR_COMMON_ERROR_TEXTS_H
#define TOLVARIN_DOOR_COMMON_ERROR_TEXTS_H

#include <stdint.h>

// open_door's result (DoorOpenError); DOOR_OPEN_OK reads "no error".
const char* open_error_text(int16_t error);
// The DOS error code a failed file call leaves (dos_open, dos_create_new).
const char* dos_error_text(uint16_t error);

#endif
