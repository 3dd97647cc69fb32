// The PC's internal bus: how devices plug in behind in_byte/out_byte and how
// they get their share of time without threads.
//
//   claim_ports(first, count, read, write)  a device answers a port range
//   read_port / write_port                   what in_byte / out_byte reach;
//                                            unclaimed ports read 0xFF
//   set_access_work(work)                    a device tells, during an access,
//                                            whether it did work: by default a
//                                            write does and a read does not
//   on_entry(work)                           run at every entry into the PC
//                                            (not nested: an entry made from
//                                            inside the work skips it)
//   on_step(step)                            a device's own work, run at the
//                                            first entry at or after the
//                                            moment (µs) its last run named,
//                                            or no_event; most entries find
//                                            nothing due and cost no more
//                                            than that one comparison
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

using PortRead = std::function<uint8_t(uint16_t port)>;
using PortWrite = std::function<void(uint16_t port, uint8_t value)>;

struct Access {
    uint8_t value;
    bool work;
};

void claim_ports(uint16_t first, uint16_t count, PortRead read, PortWrite write);
Access read_port(uint16_t port);
bool write_port(uint16_t port, uint8_t value);   // whether it was work
void set_access_work(bool work);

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

}  // namespace pc::bus

#endif
