// The program's entry point and its exit routine.
#ifndef TOLVARIN_APP_TOLVAR_H
#define TOLVARIN_APP_TOLVAR_H

#include <stdint.h>

// argv[0] is the program; returns the exit status.
int tolvar_main(int argc, char** argv);
void program_exit_handler();

#endif
