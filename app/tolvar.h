// The reading room's start-up (its door_main, see door/session/door_program.h)
// and its exit routine.
#ifndef TOLVARIN_APP_TOLVAR_H
#define TOLVARIN_APP_TOLVAR_H

#include <stdint.h>

#include "door/session/door_program.h"

// How a run ended, for the BBS that started it: 0 when the door opened and
// the session ran, whatever ended it; every start-up failure its own status.
enum : int {
    EXIT_SESSION_RAN = 0,
    EXIT_WRONG_CALL = 1,
    EXIT_LINE_NOT_OPENED = 2,   // the host's: a caller's line it cannot open
    EXIT_CATALOGUE_NOT_OPENED = 3,
    EXIT_DROP_FILE_PATH_TOO_LONG = 4,
    EXIT_ENDED_BY_SIGNAL = 5,   // the host's and DOS's: a signal or Ctrl-Break before the door opened
    EXIT_DOOR_NOT_OPENED = 10,   // plus the report's error number: 11 to 19
};

void program_exit_handler();

#endif
