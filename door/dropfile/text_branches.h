// The kind-specific halves of the text drop-file reader. Each starts with the
// cursor on line 1 and returns false only when a heap copy found no memory.
#ifndef TOLVARIN_DOOR_DROPFILE_TEXT_BRANCHES_H
#define TOLVARIN_DOOR_DROPFILE_TEXT_BRANCHES_H

#include "door/dropfile/field_takers.h"

bool read_dorinfo_lines(LineCursor& cursor);
bool read_door_sys_lines(LineCursor& cursor);
bool read_callinfo_lines(LineCursor& cursor);
bool read_generic_lines(LineCursor& cursor);

#endif
