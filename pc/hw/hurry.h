// When the PC's waits on the real clock need not last.
//
// Once every caller's connection behind the PC is gone for good (a socket,
// a pipe or a terminal that closed, or a BBS that said so with SIGHUP),
// nothing anyone sees depends on how long the door's last waits take: its
// carrier samples and the modem's hang-up (DTR low, its pauses, "ATH1") go
// to a line that nobody is on. The clock then jumps over its waits as the
// virtual clock does, so the door runs those steps in their order, with the
// same samples and bytes, and the node is free at once. A serial device
// never says it is gone (a real modem keeps its timing), and a program that
// the sysop runs from the shell has the terminal, so waits keep their time
// while one runs.
#ifndef TOLVARIN_PC_HW_HURRY_H
#define TOLVARIN_PC_HW_HURRY_H

#include "pc/config.h"

namespace pc::hurry {

void reset(const Config& config);
void sysop_program_running(bool running);
// At least one line is plugged in, every one is gone for good, and no
// program of the sysop's runs.
bool waits_may_be_skipped();

}  // namespace pc::hurry

#endif
