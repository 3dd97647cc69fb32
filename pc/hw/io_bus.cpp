#include "pc/hw/io_bus.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/hw/clock.h"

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

struct Bus {
    // The ranges claimed, in the order of ports::claims from slot 1 on.
    std::vector<PortRange> ranges;
    std::vector<void (*)()> entry_work;
    std::vector<uint64_t (*)(uint64_t)> steps;
    uint64_t steps_due_us = 0;
    // What every entry compares with: steps_due_us, or 0 while there is
    // entry work, which runs at every entry.
    uint64_t work_due_us = 0;
    std::vector<std::function<uint64_t()>> next_events;
    bool in_entry_work = false;
};

Bus bus;

constexpr uint32_t port_count = sizeof ports::claim_of;

}  // namespace

void claim_ports(uint16_t first, uint16_t count, void* device, PortRead read, PortWrite write)
{
    if (bus.ranges.size() >= max_port_claims) {
        // The PC runs inside whichever door was started; it speaks as that.
        std::fprintf(stderr, "%s: more than %u port claims on one PC\n", program_invocation_short_name, max_port_claims);
        std::abort();
    }
    bus.ranges.push_back({first, count});
    auto slot = static_cast<uint8_t>(bus.ranges.size());
    ports::claims[slot] = {device, read, write, first};
    for (uint32_t port = first; port < uint32_t{first} + count && port < port_count; ++port)
        if (ports::claim_of[port] == 0) ports::claim_of[port] = slot;
}

void on_entry(void (*work)())
{
    bus.entry_work.push_back(work);
    bus.work_due_us = 0;
    clock::look_next(true);
}

void on_step(uint64_t (*step)(uint64_t now_us))
{
    bus.steps.push_back(step);
    bus.steps_due_us = 0;
    bus.work_due_us = 0;
    clock::look_next(true);
}

void wake_steps(uint64_t at_us)
{
    bus.steps_due_us = std::min(bus.steps_due_us, at_us);
    bus.work_due_us = std::min(bus.work_due_us, at_us);
    // Due by the clock as the PC knows it: the next entry looks. Due later:
    // the sample that reaches that time comes at one of the clock's
    // moments, which look anyway.
    if (at_us <= clock::now_us()) clock::look_next(true);
}

bool entry_work_due(uint64_t now_us) { return now_us >= bus.work_due_us; }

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
    bus.work_due_us = bus.entry_work.empty() ? bus.steps_due_us : 0;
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
    // Only the claimed ports are cleared: the whole table is 64 KiB, and
    // tests and fuzz targets boot a PC for every case.
    for (const PortRange& range : bus.ranges)
        for (uint32_t port = range.first; port < uint32_t{range.first} + range.count && port < port_count; ++port)
            ports::claim_of[port] = 0;
    bus.ranges.clear();
    bus.entry_work.clear();
    bus.steps.clear();
    bus.steps_due_us = 0;
    bus.work_due_us = 0;
    bus.next_events.clear();
    bus.in_entry_work = false;
}

}  // namespace pc::bus
