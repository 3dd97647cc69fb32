// What `tolvar --version` prints: the package's version, as the Debian
// package and the manual page give it. The screen keeps the reading room's
// own name, "Tolvarin Version 1.0".
#include "door/session/door_program.h"

const char door_version[] = "Tolvarin " TOLVAR_PACKAGE_VERSION;
