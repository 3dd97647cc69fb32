// The connect-speed text that marks a local session. BBSes write words there
// for callers too ("RLogin", "Telnet", "SSH"), so a single letter is no sign:
// only the word Local, in any case, or the "Loca" that a four-byte field
// holds of it, means the sysop sits at the PC.
#ifndef TOLVARIN_DOOR_DROPFILE_LOCAL_SPEED_H
#define TOLVARIN_DOOR_DROPFILE_LOCAL_SPEED_H

extern const char LOCAL_SPEED_TEXT[];   // "Local"

// Trailing blanks, as a fixed-width field pads the word, do not count.
bool speed_is_local(const char* connect_speed);

#endif
