// The reading room run as a BBS starts it, within the test's own process,
// and the two DORINFO1.DEF callers the start-up tests need.
#ifndef TOLVARIN_TESTS_SUPPORT_TOLVAR_RUN_H
#define TOLVARIN_TESTS_SUPPORT_TOLVAR_RUN_H

#include <string>
#include <vector>

#include "app/tolvar.h"

// `arguments` follow the program name; returns the exit status. The exit
// routines run only when the test asks for them (pc::run_exit_routines).
inline int run_tolvar(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "TOLVAR.EXE");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return door_main(static_cast<int>(arguments.size()), argv.data());
}

// The sysop in a local session (COM0), and a caller on COM1, for whom a port
// option is looked at.
inline const std::string local_dorinfo =
    "BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n 0\r\nJOHN\r\nDOE\r\nCITY\r\n2\r\n10\r\n30\r\n";
inline const std::string remote_dorinfo =
    "BBS\r\nSYS\r\nOP\r\nCOM1\r\n2400 BAUD,N,8,1\r\n 0\r\nJOHN\r\nDOE\r\nCITY\r\n2\r\n10\r\n30\r\n";

#endif
