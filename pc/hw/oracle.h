// A check of the devices' shortcuts, for the sanitizer build.
//
// Devices keep some of what they could derive from their state (a UART's
// interrupt identification, IRQ level and next event, the 8259s' pending
// interrupt, how many UARTs drive an IRQ line, the timer's next change, the
// bus's earliest due device), so that the many accesses that change nothing
// need not work it out again, and each shortcut decides on its own when a
// derive is due. Built with
// TOLVAR_DEVICE_ORACLE, every device compares what it keeps with a full
// derive after each register access and step, and the first difference
// aborts with both values: the whole suite then checks every shortcut. Other
// builds compile the checks and drop them.
#ifndef TOLVARIN_PC_HW_ORACLE_H
#define TOLVARIN_PC_HW_ORACLE_H

#include <cstdint>

namespace pc::oracle {

#ifdef TOLVAR_DEVICE_ORACLE
constexpr bool enabled = true;
#else
constexpr bool enabled = false;
#endif

[[noreturn]] void differs(const char* device, const char* what, uint64_t kept, uint64_t derived);

inline void expect(const char* device, const char* what, uint64_t kept, uint64_t derived)
{
    if (kept != derived) differs(device, what, kept, derived);
}

}  // namespace pc::oracle

#endif
