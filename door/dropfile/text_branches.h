// The kind-specific halves of the text drop-file reader. Each starts with the
// cursor on line 1 and returns DOOR_OPEN_OK, OUT_OF_MEMORY when a heap copy
// found no memory, or DROP_FILE_READ_FAILED for a file it cannot serve.
#ifndef TOLVARIN_DOOR_DROPFILE_TEXT_BRANCHES_H
#define TOLVARIN_DOOR_DROPFILE_TEXT_BRANCHES_H

#include "door/dropfile/field_takers.h"
#include "door/session/door_session.h"

DoorOpenError read_dorinfo_lines(LineCursor& cursor);
DoorOpenError read_door_sys_lines(LineCursor& cursor);
DoorOpenError read_callinfo_lines(LineCursor& cursor);
DoorOpenError read_generic_lines(LineCursor& cursor);
DoorOpenError read_door32_lines(LineCursor& cursor);

#endif
