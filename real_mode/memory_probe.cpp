// The memory probe's report (real_mode/memory_probe.h): one line in MEMORY.LOG
// per run, "stack USED of RESERVED heap USED of RESERVED", in bytes.
#ifdef TOLVAR_MEMORY_PROBE
#include "real_mode/memory_probe.h"

#include "pc/pc.h"

extern "C" {
extern char __heap_start[];
extern char __stack_top[];
// The linker script's reservations, as absolute symbols.
extern char STACK_SIZE[];
extern char HEAP_MINIMUM[];
}

namespace {

uint16_t offset_of(const char* at) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(at)); }

char* put_number(char* to, uint16_t value)
{
    char digits[5];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    while (count > 0) *to++ = digits[--count];
    return to;
}

char* put_text(char* to, const char* text)
{
    while (*text != 0) *to++ = *text++;
    return to;
}

}  // namespace

void write_memory_probe()
{
    // The stack reaches down to its lowest byte no longer marked; the scan
    // starts above the heap (and the free block's header the heap leaves
    // after its highest block), so a stack that ran into the heap's
    // reserve still shows the whole of its depth.
    char* lowest = heap_high_water() + 2;
    while (lowest < __stack_top && *reinterpret_cast<volatile uint8_t*>(lowest) == MEMORY_PROBE_MARK) ++lowest;
    char line[64];
    char* at = put_text(line, "stack ");
    at = put_number(at, static_cast<uint16_t>(__stack_top - lowest));
    at = put_text(at, " of ");
    at = put_number(at, offset_of(STACK_SIZE));
    at = put_text(at, " heap ");
    at = put_number(at, static_cast<uint16_t>(heap_high_water() - __heap_start));
    at = put_text(at, " of ");
    at = put_number(at, offset_of(HEAP_MINIMUM));
    append_log_line("MEMORY.LOG", line, static_cast<uint16_t>(at - line));
}
#endif
