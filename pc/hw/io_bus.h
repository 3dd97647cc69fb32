// The PC's internal bus: how devices plug in behind in_byte/out_byte and how
// they get their share of time without threads.
//
//   claim_ports(first, count, device,       a device answers a port range;
//               read, write)                 its handlers get the register's
//                                            offset in the range and tell
//                                            whether an access did work
//   read_port / write_port                   what in_byte / out_byte reach;
//                                            unclaimed ports read 0xFF, and a
//                                            write to one counts as work
//   on_entry(work)                           run at every entry into the PC
//                                            (not nested: an entry made from
//                                            inside the work skips it)
//   on_step(step)                            a device's own work, run at the
//                                            first entry at or after the
//                                            moment (µs) its last run named,
//                                            or no_event, as the clock
//                                            shows it; most entries find
//                                            nothing due and only count
//                                            themselves on the clock
//   wake_steps(at)                           something (a register access,
//                                            a test action, the host waking
//                                            the PC) may have brought a
//                                            device's moment forward: steps
//                                            run again at `at`
//   on_next_event(when)                      the device's next moment of
//                                            interest in µs, or no_event; idle
//                                            waits and delays wake then
//
// Everything registered here belongs to the PC booted last; boot() clears it.
#ifndef TOLVARIN_PC_HW_IO_BUS_H
#define TOLVARIN_PC_HW_IO_BUS_H

#include <cstdint>
#include <functional>

namespace pc::bus {

constexpr uint64_t no_event = UINT64_MAX;

struct Access {
    uint8_t value;
    bool work;
};

// Plain functions on the device they were claimed with: every register
// access of the PC goes through one of these, and a std::function's extra
// indirection and null test would show.
using PortRead = Access (*)(void* device, uint16_t offset);
using PortWrite = bool (*)(void* device, uint16_t offset, uint8_t value);   // whether it was work

constexpr unsigned max_port_claims = 15;

// The first claim of a port keeps it. More than max_port_claims claims on
// one PC is a fault in the PC's wiring and aborts.
void claim_ports(uint16_t first, uint16_t count, void* device, PortRead read, PortWrite write);
inline Access read_port(uint16_t port);
inline bool write_port(uint16_t port, uint8_t value);

// Plain functions: they run at every entry, where a std::function's extra
// indirection shows.
void on_entry(void (*work)());
void on_step(uint64_t (*step)(uint64_t now_us));
void wake_steps(uint64_t at_us);
void on_next_event(std::function<uint64_t()> next_event_us);

// Used by the PC's own entry and idle code: whether this entry has work to
// run, and running it.
bool entry_work_due(uint64_t now_us);
void run_entry_work(uint64_t now_us);
uint64_t next_device_event();
void reset();

// The port table, in the header so that in_byte and out_byte reach a
// device's handler without a call of their own.
namespace ports {

struct Claim {
    void* device;
    PortRead read;
    PortWrite write;
    uint16_t first;
};

// Slot 0 answers every port nobody claimed.
extern Claim claims[max_port_claims + 1];
extern uint8_t claim_of[65536];

}  // namespace ports

inline Access read_port(uint16_t port)
{
    const ports::Claim& claim = ports::claims[ports::claim_of[port]];
    return claim.read(claim.device, static_cast<uint16_t>(port - claim.first));
}

inline bool write_port(uint16_t port, uint8_t value)
{
    const ports::Claim& claim = ports::claims[ports::claim_of[port]];
    return claim.write(claim.device, static_cast<uint16_t>(port - claim.first), value);
}

}  // namespace pc::bus

#endif
