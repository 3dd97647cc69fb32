// Handing the caller back to the BBS: write-back, exit line, off-hook after a
// carrier loss, line and hooks released.
#ifndef TOLVARIN_DOOR_SESSION_CLOSE_DOOR_H
#define TOLVARIN_DOOR_SESSION_CLOSE_DOOR_H

void close_door();

#endif
