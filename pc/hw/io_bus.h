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
//   add_device(timed)                        a device with work of its own in
//                                            time: it is run at the first
//                                            entry at or after the time (µs)
//                                            it is due, as the clock shows
//                                            it, and tells when it is due
//                                            next; most entries find nothing
//                                            due and only count themselves on
//                                            the clock
//   wake(device, at) / wake_all(at)          something (a register access, a
//                                            test action, the host waking the
//                                            PC) brought a device's time
//                                            forward: it is due at `at`
//   wake_at_next_moment(device)              its work waits only for the
//                                            clock to move on (clock.h's
//                                            moments): due at the next one
//   before_idle() / next_event_us()          the PC is about to wait: devices
//                                            hand on what they batched, and
//                                            the earliest event that should
//                                            end the wait (asking changes
//                                            nothing)
//
// Everything registered here belongs to the PC booted last; boot() clears it.
#ifndef TOLVARIN_PC_HW_IO_BUS_H
#define TOLVARIN_PC_HW_IO_BUS_H

#include <cstdint>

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

// Plain functions on the device they were added with, as for the ports:
// they run at the entries.
struct TimedDevice {
    void* device;
    // Its work at `now_us`; returns when it is due next: 0 at the next
    // entry, no_event when only a wake brings it back. Not nested: an entry
    // made from inside a device's work runs no device.
    uint64_t (*run)(void* device, uint64_t now_us);
    // The earliest of its events that should end an idle wait, or no_event.
    // Changes nothing. May be null: none.
    uint64_t (*next_event_us)(const void* device);
    // The PC is about to wait: hand on what is held back for batching, so
    // that an echo never waits for the wait. May be null.
    void (*before_idle)(void* device);
};
using DeviceId = uint8_t;
constexpr unsigned max_devices = 12;

// Due at once. More than max_devices on one PC is a fault in its wiring
// and aborts.
DeviceId add_device(const TimedDevice& device);
void wake(DeviceId device, uint64_t at_us);
void wake_all(uint64_t at_us);
void wake_at_next_moment(DeviceId device);
void before_idle();
uint64_t next_event_us();

// Used by the PC's own entry code: whether this entry has device work to
// run, and running it; and by the clock, at each of its moments.
bool work_due(uint64_t now_us);
void run_due_devices(uint64_t now_us);
void moment_came();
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
