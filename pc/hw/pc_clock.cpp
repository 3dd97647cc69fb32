#include "pc/hw/pc_clock.h"

#include <ctime>
#include <map>

#include "pc/host_link.h"
#include "pc/hw/host_clock.h"
#include "pc/hw/hurry.h"
#include "pc/hw/io_bus.h"
#include "pc/hw/oracle.h"

namespace pc::clock {
namespace {

struct Clock {
    bool virtual_clock = false;
    uint64_t now_us = 0;   // virtual: the clock itself; real: its latest sample
    // The entry that comes to the end of the count (the next moment's or,
    // when device work fell due, the next entry) and the next moment's, by
    // their numbers since boot. Every entry only counts down to the look:
    // the one decrement is most of what an entry costs.
    uint64_t look_entry = 1;
    uint64_t moment_entry = 1;
    unsigned entries_until_look = 1;
    unsigned moments_until_sample = moments_per_sample;
    uint64_t real_start_ns = host_clock::monotonic_ns();
    // Real: the waits jumped over (hurry.h), added to the host's clock so
    // that the PC's time still only moves on.
    uint64_t skipped_us = 0;
    int64_t virtual_start_seconds = 0;   // the configured start, as if it were UTC
    std::multimap<uint64_t, std::function<void()>> actions;
    uint64_t moment = 0;
    bus::DeviceId actions_device = 0;
};

Clock state;

void next_moment()
{
    ++state.moment;
    bus::moment_came();
}

uint64_t next_action_us(const void*) { return state.actions.empty() ? bus::no_event : state.actions.begin()->first; }

uint64_t run_due_actions(void*, uint64_t now_us)
{
    // Take each action out before running it: it may enter the PC again or
    // schedule further actions.
    while (!state.actions.empty() && state.actions.begin()->first <= now_us) {
        auto action = std::move(state.actions.begin()->second);
        state.actions.erase(state.actions.begin());
        action();
    }
    return next_action_us(nullptr);
}

// The number of the latest entry.
uint64_t entry() { return state.look_entry - state.entries_until_look; }

void look_at_entry(uint64_t look)
{
    state.entries_until_look = static_cast<unsigned>(look - entry());
    state.look_entry = look;
}

// The count starts afresh from here: the next look comes at the moment.
void count_to_moment(unsigned entries)
{
    state.moment_entry = entry() + entries;
    look_at_entry(state.moment_entry);
}

void sample_real_clock()
{
    state.now_us = (host_clock::monotonic_ns() - state.real_start_ns) / 1000 + state.skipped_us;
    count_to_moment(entries_per_moment);
    state.moments_until_sample = moments_per_sample;
    next_moment();
}

// The virtual clock has a moment at every entry.
void moment_reached()
{
    if (state.virtual_clock) {
        state.now_us += entry_quantum_us;
        count_to_moment(1);
        next_moment();
    } else if (--state.moments_until_sample == 0) {
        sample_real_clock();
    } else {
        count_to_moment(entries_per_moment);
        next_moment();
    }
}

}  // namespace

void reset(const Config& config)
{
    state = Clock{};
    state.virtual_clock = config.virtual_clock;
    state.actions_device = bus::add_device({nullptr, run_due_actions, next_action_us, nullptr});
    if (state.virtual_clock) count_to_moment(1);
    else sample_real_clock();
    // The first entry looks at what the PC's boot left due.
    look_next(true);
    std::tm start{};
    start.tm_year = config.start_year - 1900;
    start.tm_mon = config.start_month - 1;
    start.tm_mday = config.start_day;
    start.tm_hour = config.start_hour;
    start.tm_min = config.start_minute;
    start.tm_sec = config.start_second;
    state.virtual_start_seconds = host_clock::utc_seconds(start);
}

bool is_virtual() { return state.virtual_clock; }

uint64_t now_us() { return state.now_us; }

bool count_entry() { return --state.entries_until_look == 0; }

// Between two looks the entry that looks is ahead, and no later than the
// moment: an entry that missed it would leave the clock standing.
void check_count()
{
    oracle::expect("the clock", "that its next look is ahead", state.entries_until_look > 0, true);
    oracle::expect("the clock", "that its next look is no later than its moment",
                   state.look_entry <= state.moment_entry, true);
}

void look()
{
    // Wherever the moment is reached, the count is whole again before
    // anything the moment wakes asks for a look at the next entry.
    if (entry() == state.moment_entry) moment_reached();
    else look_at_entry(state.moment_entry);
    if constexpr (oracle::enabled) check_count();
}

void look_next(bool at_next_entry)
{
    look_at_entry(at_next_entry ? entry() + 1 : state.moment_entry);
    if constexpr (oracle::enabled) check_count();
}

Moment moment() { return Moment{state.moment}; }

void wait_until(uint64_t deadline_us)
{
    if (state.virtual_clock) {
        if (deadline_us != bus::no_event && deadline_us > state.now_us) state.now_us = deadline_us;
        return;
    }
    // A wait is where real time runs on without entries: read the clock on
    // both sides of it.
    sample_real_clock();
    if (deadline_us > state.now_us) {
        if (deadline_us != bus::no_event && hurry::waits_may_be_skipped()) state.skipped_us += deadline_us - state.now_us;
        else host().wait_until(deadline_us);
    }
    sample_real_clock();
    // The host may have moved the lines' bytes meanwhile.
    bus::wake_all(0);
}

void host_had_the_cpu()
{
    if (!state.virtual_clock) sample_real_clock();
    bus::wake_all(0);
}

void add_action(uint64_t at_us, std::function<void()> action)
{
    state.actions.emplace(at_us, std::move(action));
    bus::wake(state.actions_device, at_us);
}

DateTime local_time()
{
    std::tm parts{};
    int hundredths = 0;
    if (state.virtual_clock) {
        host_clock::utc_parts(state.virtual_start_seconds + static_cast<int64_t>(state.now_us / 1000000), parts);
        hundredths = static_cast<int>(state.now_us % 1000000 / 10000);
    } else {
        host_clock::local_now(parts, hundredths);
    }
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec,  hundredths};
}

}  // namespace pc::clock
