// What a door built on the kit provides, and what calls it.
//
// The kit provides the program's entry: on Linux main() in the host library
// (tolvar_host_main: the PC's options and environment, the caller's line,
// the sysop's console, then door_main, the exit routines and the status),
// on DOS the start-up in real_mode/ (the command tail split into arguments,
// then the same). The application provides the four things below;
// everything else (drop file, line, output, input, time, sysop console) is
// the kit's.
//
// An application registers its own exit routine once the door is open
// (register_exit_routine in pc/pc.h) and calls close_door from it, so that a
// session ended anywhere (carrier lost, time up, sysop key, signal) still
// hands the caller back to the BBS in order.
#ifndef TOLVARIN_DOOR_SESSION_DOOR_PROGRAM_H
#define TOLVARIN_DOOR_SESSION_DOOR_PROGRAM_H

// The door's main: argv[0] is the program, then the door's own arguments
// exactly as the BBS gave them (the PC's options already taken off);
// returns the exit status for the BBS.
int door_main(int argc, char** argv);

// The program's name and version: the sysop's status row shows it (set
// door.program_name to it) and --version prints it.
extern const char program_version[];

// For --help and a wrong option on Linux: the door's own arguments after the
// options ("DROPFILE WALLFILE [PORT:...]"), and what the door is, which files
// it reads and its exit statuses, as whole lines of plain text.
extern const char door_arguments[];
extern const char door_description[];

// Optional, on Linux only; a door that leaves them out links all the same.
// door_version: what --version prints when it differs from the name on the
// screen (a package's version); without it --version prints program_version.
// door_check: `--check ARGUMENTS...` runs it instead of door_main, on a PC
// with no caller, to check the door's folder for the sysop: argv[0] is the
// program, then the arguments; it prints one line per problem and returns
// the exit status (0 when all is well).
extern const char door_version[] __attribute__((weak));
int door_check(int argc, char** argv) __attribute__((weak));

#endif
