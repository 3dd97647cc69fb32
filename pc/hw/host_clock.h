// What the PC's clocks take from the host's system: its monotonic clock,
// its local time of day, and the calendar arithmetic of the configured
// start, which the C libraries spell differently on each system.
#ifndef TOLVARIN_PC_HW_HOST_CLOCK_H
#define TOLVARIN_PC_HW_HOST_CLOCK_H

#include <cstdint>
#include <ctime>

namespace pc::host_clock {

uint64_t monotonic_ns();
// The seconds since 1970 of `parts` read as UTC, and back.
int64_t utc_seconds(const std::tm& parts);
void utc_parts(int64_t seconds, std::tm& parts);
// The host's local time of day now, to the hundredth.
void local_now(std::tm& parts, int& hundredths);

}  // namespace pc::host_clock

#endif
