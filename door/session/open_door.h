// Turning the program into a door for one caller: drop file, local or remote
// operation, port option, buffers, line, status rows, time supervision.
#ifndef TOLVARIN_DOOR_SESSION_OPEN_DOOR_H
#define TOLVARIN_DOOR_SESSION_OPEN_DOOR_H

#include "door/session/door_session.h"

// The longest drop-file path the door takes, with its NUL: long enough for
// any DOS path and the usual node folder of a Linux BBS. A longer one is
// refused, never cut, since cut it would name another file.
enum { DROP_FILE_PATH_SIZE = 128 };

// `drop_file_path` is upper-cased in place; `option_text` may be nullptr.
DoorOpenError open_door(char* drop_file_path, const char* option_text);

// Reads the drop file at the upper-cased `path` into the session record,
// its kind told by the name: open_door's first step. The host asks it too,
// on a PC of its own before the lines open, whether the session will be
// local (no caller to wait for).
DoorOpenError read_drop_file(const char* path);

// Whether `option_text` is a port option at all (nullptr: none); without
// one the door drives the UART of the COM port its drop file names.
bool port_option_given(const char* option_text);

// The PORT:address:irq, PORT:F:n and PORT:D:n option (nullptr: none).
DoorOpenError apply_port_option(const char* option_text);

#endif
