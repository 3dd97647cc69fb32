// The run-time library's share of the PC: the DOS heap with its limit, the
// exit routines and the environment. The kit reaches them through pc.h
// (allocate_memory, release_memory, register_exit_routine, get_environment,
// delay_ms); host/ and tests through pc/machine.h.
#ifndef TOLVARIN_PC_DOS_EMULATED_RUNTIME_H
#define TOLVARIN_PC_DOS_EMULATED_RUNTIME_H

#include <cstddef>

#include "pc/config.h"

namespace pc::runtime {

void reset(const Config& config);
void set_memory_limit(size_t bytes_still_free);
void run_exit_routines();

}  // namespace pc::runtime

#endif
