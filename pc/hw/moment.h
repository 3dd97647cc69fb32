// The PC clock's moments (pc_clock.h), counted: it moves on at every entry on
// the virtual clock and every few dozen entries on the real one. A device
// whose work takes no time of its own (an unpaced UART) waits for moments,
// not µs, so that what a program does between two of them goes out
// together; its own type keeps the two counts apart.
#ifndef TOLVARIN_PC_HW_MOMENT_H
#define TOLVARIN_PC_HW_MOMENT_H

#include <compare>
#include <cstdint>

namespace pc {

struct Moment {
    uint64_t count = 0;
    constexpr Moment next() const { return Moment{count + 1}; }
    friend constexpr auto operator<=>(Moment, Moment) = default;
};

constexpr Moment no_moment{UINT64_MAX};

}  // namespace pc

#endif
