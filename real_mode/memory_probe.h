// The memory probe: a build of the DOS program (TOLPROBE.COM, TOLPROBE.EXE)
// for the DOSBox tests only, which marks heap and stack at start-up, keeps
// the heap's highest allocated byte and, at exit, appends to MEMORY.LOG how
// much of each it used against what the linker script reserves. Included by
// startup.S too, so nothing but the preprocessor's own lines belong here.
#pragma once

#define MEMORY_PROBE_MARK 0xA5

#if defined(TOLVAR_MEMORY_PROBE) && !defined(__ASSEMBLER__)
#include <stdint.h>

// One past the highest heap byte ever handed out; the heap's start while
// nothing was.
char* heap_high_water();
void write_memory_probe();
#endif
