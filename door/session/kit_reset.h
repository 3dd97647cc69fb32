// Every static of the kit back to its start value: the session record, the
// timer handler's counts, the local screen's remembered attribute, window and
// cursor row, what the port driver saved at opening, the chat and the command
// scan, the range text of ask_number, and every replaced vector forgotten. For a fresh PC between runs in
// one process (a door's tests, fuzz targets): call it after each pc::boot and
// before door_main, or a session after one that ended finds itself over at
// once. The program itself starts that way and never needs it.
#ifndef TOLVARIN_DOOR_SESSION_KIT_RESET_H
#define TOLVARIN_DOOR_SESSION_KIT_RESET_H

void kit_reset();

#endif
