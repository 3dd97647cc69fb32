#include "pc/hw/io_bus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/hw/pc_clock.h"
#include "pc/hw/oracle.h"
#include "pc/program_name.h"

namespace pc::bus {
namespace ports {

namespace {

Access read_nothing(void*, uint16_t) { return {0xFF, false}; }
bool write_nothing(void*, uint16_t, uint8_t) { return true; }

}  // namespace

Claim claims[max_port_claims + 1] = {{nullptr, read_nothing, write_nothing, 0}};
uint8_t claim_of[65536] = {};

}  // namespace ports

namespace {

struct PortRange {
    uint16_t first;
    uint16_t count;
};

struct Device {
    TimedDevice timed;
    uint64_t due_us;
};

struct Bus {
    // The ranges claimed, in the order of ports::claims from slot 1 on.
    std::vector<PortRange> ranges;
    std::vector<Device> devices;
    // What every entry compares with: the earliest device's due time.
    uint64_t work_due_us = 0;
    uint32_t due_at_next_moment = 0;   // bit n: device n
    bool running = false;
};

Bus bus;

static_assert(max_devices <= 32);

constexpr uint32_t port_count = sizeof ports::claim_of;

// Every entry compares the clock with one time, kept as the devices' times
// change.
void check_kept_state()
{
    uint64_t due = no_event;
    for (const Device& device : bus.devices) due = std::min(due, device.due_us);
    oracle::expect("the bus", "when a device is next due", bus.work_due_us, due);
}

}  // namespace

void claim_ports(uint16_t first, uint16_t count, void* device, PortRead read, PortWrite write)
{
    if (bus.ranges.size() >= max_port_claims) {
        // The PC runs inside whichever door was started; it speaks as that.
        std::fprintf(stderr, "%s: more than %u port claims on one PC\n", started_name(), max_port_claims);
        std::abort();
    }
    bus.ranges.push_back({first, count});
    auto slot = static_cast<uint8_t>(bus.ranges.size());
    ports::claims[slot] = {device, read, write, first};
    for (uint32_t port = first; port < uint32_t{first} + count && port < port_count; ++port)
        if (ports::claim_of[port] == 0) ports::claim_of[port] = slot;
}

DeviceId add_device(const TimedDevice& device)
{
    if (bus.devices.size() >= max_devices) {
        std::fprintf(stderr, "%s: more than %u timed devices on one PC\n", started_name(), max_devices);
        std::abort();
    }
    bus.devices.push_back({device, 0});
    bus.work_due_us = 0;
    clock::look_next(true);
    return static_cast<DeviceId>(bus.devices.size() - 1);
}

void wake(DeviceId device, uint64_t at_us)
{
    uint64_t& due = bus.devices[device].due_us;
    due = std::min(due, at_us);
    bus.work_due_us = std::min(bus.work_due_us, at_us);
    // Due by the clock as the PC knows it: the next entry looks. Due later:
    // the sample that reaches that time comes at one of the clock's
    // moments, which look anyway.
    if (at_us <= clock::now_us()) clock::look_next(true);
    // While the devices run, the time is worked out anew at their end.
    if constexpr (oracle::enabled)
        if (!bus.running) check_kept_state();
}

void wake_all(uint64_t at_us)
{
    for (size_t i = 0; i < bus.devices.size(); ++i) wake(static_cast<DeviceId>(i), at_us);
}

void wake_at_next_moment(DeviceId device) { bus.due_at_next_moment |= 1u << device; }

void moment_came()
{
    for (uint32_t devices = bus.due_at_next_moment; devices != 0; devices &= devices - 1)
        wake(static_cast<DeviceId>(__builtin_ctz(devices)), 0);
    bus.due_at_next_moment = 0;
}

bool work_due(uint64_t now_us) { return now_us >= bus.work_due_us; }

void run_due_devices(uint64_t now_us)
{
    if (bus.running) return;
    bus.running = true;
    for (Device& device : bus.devices) {
        if (now_us < device.due_us) continue;
        // Its own accesses may wake it again meanwhile: that time stands
        // beside the one it names.
        device.due_us = no_event;
        uint64_t next = device.timed.run(device.timed.device, now_us);
        device.due_us = std::min(device.due_us, next);
    }
    uint64_t due = no_event;
    for (const Device& device : bus.devices) due = std::min(due, device.due_us);
    bus.work_due_us = due;
    bus.running = false;
    if constexpr (oracle::enabled) check_kept_state();
}

void before_idle()
{
    for (const Device& device : bus.devices)
        if (device.timed.before_idle) device.timed.before_idle(device.timed.device);
}

uint64_t next_event_us()
{
    uint64_t next = no_event;
    for (const Device& device : bus.devices)
        if (device.timed.next_event_us) next = std::min(next, device.timed.next_event_us(device.timed.device));
    return next;
}

void reset()
{
    // Only the claimed ports are cleared: the whole table is 64 KiB, and
    // tests and fuzz targets boot a PC for every case.
    for (const PortRange& range : bus.ranges)
        for (uint32_t port = range.first; port < uint32_t{range.first} + range.count && port < port_count; ++port)
            ports::claim_of[port] = 0;
    bus.ranges.clear();
    bus.devices.clear();
    bus.work_due_us = 0;
    bus.due_at_next_moment = 0;
    bus.running = false;
}

}  // namespace pc::bus
