// The reading room's part of the Linux program's --help; the DOS program
// never refers to it, so its link leaves it out.
#include "app/tolvar.h"

const char door_arguments[] = "DROPFILE CATALOGUE [PORT:address:irq | PORT:F:n | PORT:D:n]";

const char door_description[] =
    "Tolvarin, a German reading room for one BBS caller. The BBS starts it with\n"
    "the drop file it wrote for the caller (DOOR.SYS, DOOR32.SYS, DORINFOx.DEF,\n"
    "PCBOARD.SYS, CALLINFO.BBS, GENERIC.SYS; the kind is known by its name) and\n"
    "the catalogue of texts (TOLVAR.KFG). PCBOARD.SYS is written back when the\n"
    "caller leaves. The welcome screen tol_welc.ans and the help text TOLVAR.HLP\n"
    "are read from the current directory.\n"
    "\n"
    "--check CATALOGUE, run in the door's folder as the BBS's user, checks it\n"
    "instead of running the door: each text of the catalogue, the welcome screen\n"
    "and the help missing, unreadable, in UTF-8 or with LF-only line ends, a\n"
    "catalogue line over 77 characters, an empty title; one line per problem with\n"
    "the command that converts the file, a summary last; status 0 all well, else 1.\n"
    "\n"
    "Exit status: 0 the door ran the session (whatever ended it); 1 a wrong\n"
    "call; 2 a line is malformed or cannot be opened; 3 the catalogue cannot be\n"
    "opened; 4 the drop-file path is longer than 127 characters; 5 a signal\n"
    "came before the door opened; 10 + N the door did not open, with error\n"
    "number N of the report on the console (11 to 19).\n";
