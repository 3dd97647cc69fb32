#include "pc/hw/host_clock.h"

#include <windows.h>

namespace pc::host_clock {

uint64_t monotonic_ns()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Split, so that a long uptime at a high frequency cannot overflow.
    int64_t seconds = now.QuadPart / frequency;
    int64_t rest = now.QuadPart % frequency;
    return static_cast<uint64_t>(seconds) * 1000000000u + static_cast<uint64_t>(rest * 1000000000 / frequency);
}

int64_t utc_seconds(const std::tm& parts)
{
    std::tm copy = parts;
    return _mkgmtime64(&copy);
}

void utc_parts(int64_t seconds, std::tm& parts)
{
    __time64_t time = seconds;
    _gmtime64_s(&parts, &time);
}

void local_now(std::tm& parts, int& hundredths)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    parts = std::tm{};
    parts.tm_year = now.wYear - 1900;
    parts.tm_mon = now.wMonth - 1;
    parts.tm_mday = now.wDay;
    parts.tm_wday = now.wDayOfWeek;
    parts.tm_hour = now.wHour;
    parts.tm_min = now.wMinute;
    parts.tm_sec = now.wSecond;
    hundredths = now.wMilliseconds / 10;
}

}  // namespace pc::host_clock
