#include "pc/hw/host_clock.h"

#include <sys/time.h>

namespace pc::host_clock {

// Straight to the C library (the vDSO on Linux): the standard library's
// steady_clock adds two calls around the same read at every sample.
uint64_t monotonic_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

int64_t utc_seconds(const std::tm& parts)
{
    std::tm copy = parts;
    return timegm(&copy);
}

void utc_parts(int64_t seconds, std::tm& parts)
{
    time_t time = static_cast<time_t>(seconds);
    gmtime_r(&time, &parts);
}

void local_now(std::tm& parts, int& hundredths)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &parts);
    hundredths = static_cast<int>(now.tv_usec / 10000);
}

}  // namespace pc::host_clock
