// A DOOR32.SYS names the caller's connection itself: line 1 the comm type
// (0 local, 1 serial, 2 telnet), line 2 the descriptor the BBS handed over.
// The door opens COM1 at its usual address; this puts that connection behind
// it before the PC starts, so the BBS needs no TOLVAR_COM1 or --com1.
#ifndef TOLVARIN_HOST_STARTUP_DOOR32_LINE_H
#define TOLVARIN_HOST_STARTUP_DOOR32_LINE_H

#include <string>

#include "pc/machine.h"

namespace host {

// `drop_file` is the door's drop-file argument. When its name is DOOR32.SYS
// (any case) and COM1 has no line yet, a telnet (2) or serial (1) comm type
// plugs the descriptor of line 2 in behind COM1. Returns a message for the
// sysop when that descriptor cannot be used; "" otherwise, also for a local
// session and for a file the door will itself report as unreadable.
// TOLVAR_DOOR32_LINE (--door32-line) adds line options to that line, as
// after the commas of a TOLVAR_COMn line ("charset=utf8,speed=9600"); a
// wrong one is reported whatever the drop file.
std::string open_door32_line(const std::string& drop_file, pc::Config& config);

}  // namespace host

#endif
