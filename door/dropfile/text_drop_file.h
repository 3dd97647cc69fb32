// The reader shared by DORINFOx.DEF, DOOR.SYS, CALLINFO.BBS, GENERIC.SYS and
// DOOR32.SYS: load, split into lines, take fields, common finish.
#ifndef TOLVARIN_DOOR_DROPFILE_TEXT_DROP_FILE_H
#define TOLVARIN_DOOR_DROPFILE_TEXT_DROP_FILE_H

#include "door/session/door_session.h"

// Branches on the kind flag that open_door set; returns 0, 1, 2 or 9.
DoorOpenError read_text_drop_file(const char* path);

#endif
