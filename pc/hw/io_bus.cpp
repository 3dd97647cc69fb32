#include "pc/hw/io_bus.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pc::bus {
namespace {

struct PortRange {
    uint16_t first;
    uint16_t count;
    PortRead read;
    PortWrite write;
};

struct Bus {
    std::vector<PortRange> ranges;
    // The range answering each port, as its index + 1 (0: nobody): every
    // register access of the PC goes through here.
    std::array<uint16_t, 65536> owner{};
    std::vector<void (*)()> entry_work;
    std::vector<uint64_t (*)(uint64_t)> steps;
    uint64_t steps_due_us = 0;
    std::vector<std::function<uint64_t()>> next_events;
    bool in_entry_work = false;
    bool access_work = false;
};

Bus bus;

const PortRange* find(uint16_t port)
{
    uint16_t owner = bus.owner[port];
    return owner ? &bus.ranges[owner - 1] : nullptr;
}

}  // namespace

void claim_ports(uint16_t first, uint16_t count, PortRead read, PortWrite write)
{
    bus.ranges.push_back({first, count, std::move(read), std::move(write)});
    // The first claim of a port keeps it.
    auto index = static_cast<uint16_t>(bus.ranges.size());
    for (uint32_t port = first; port < uint32_t{first} + count && port < bus.owner.size(); ++port)
        if (bus.owner[port] == 0) bus.owner[port] = index;
}

Access read_port(uint16_t port)
{
    const PortRange* range = find(port);
    bus.access_work = false;
    uint8_t value = range && range->read ? range->read(port) : 0xFF;
    return {value, bus.access_work};
}

bool write_port(uint16_t port, uint8_t value)
{
    const PortRange* range = find(port);
    bus.access_work = true;
    if (range && range->write) range->write(port, value);
    return bus.access_work;
}

void set_access_work(bool work) { bus.access_work = work; }

void on_entry(void (*work)()) { bus.entry_work.push_back(work); }

void on_step(uint64_t (*step)(uint64_t now_us))
{
    bus.steps.push_back(step);
    bus.steps_due_us = 0;
}

void wake_steps(uint64_t at_us) { bus.steps_due_us = std::min(bus.steps_due_us, at_us); }

bool entry_work_due(uint64_t now_us) { return now_us >= bus.steps_due_us || !bus.entry_work.empty(); }

void on_next_event(std::function<uint64_t()> next_event_us)
{
    bus.next_events.push_back(std::move(next_event_us));
}

void run_entry_work(uint64_t now_us)
{
    if (bus.in_entry_work) return;
    bus.in_entry_work = true;
    for (size_t i = 0; i < bus.entry_work.size(); ++i) bus.entry_work[i]();
    if (now_us >= bus.steps_due_us) {
        // A step's own accesses may wake the steps again meanwhile: that
        // moment stands beside what the steps name.
        bus.steps_due_us = no_event;
        for (size_t i = 0; i < bus.steps.size(); ++i) wake_steps(bus.steps[i](now_us));
    }
    bus.in_entry_work = false;
}

uint64_t next_device_event()
{
    uint64_t next = no_event;
    for (const auto& event : bus.next_events) next = std::min(next, event());
    return next;
}

void reset()
{
    // Only the claimed ports are cleared: the whole table is 128 KiB, and
    // tests and fuzz targets boot a PC for every case.
    for (const PortRange& range : bus.ranges)
        for (uint32_t port = range.first; port < uint32_t{range.first} + range.count && port < bus.owner.size(); ++port)
            bus.owner[port] = 0;
    bus.ranges.clear();
    bus.entry_work.clear();
    bus.steps.clear();
    bus.steps_due_us = 0;
    bus.next_events.clear();
    bus.in_entry_work = false;
}

}  // namespace pc::bus
