// PCBOARD.SYS: read in either layout, held open exclusively, kept in memory
// as an image that door closing writes back.
#ifndef TOLVARIN_DOOR_DROPFILE_PCBOARD_SYS_H
#define TOLVARIN_DOOR_DROPFILE_PCBOARD_SYS_H

#include "door/session/door_session.h"

DoorOpenError read_pcboard_sys(const char* path);
// Door closing: the image, with the session's changes, back over the file.
void write_back_drop_file();

#endif
