#include "pc/hw/pit.h"

#include "pc/host_link.h"
#include "pc/hw/io_bus.h"
#include "pc/hw/oracle.h"
#include "pc/hw/pic.h"

namespace pc::pit {
namespace {

constexpr int timer_irq = 0;

struct Timer {
    uint64_t ticks_raised = 0;
    uint64_t next_tick_us = 0;   // when period ticks_raised + 1 begins
    bool output_high = false;
    uint64_t output_falls_us = 0;   // while high: the middle of its period
    uint32_t channel2_count = 65536;
    bool channel2_high_byte_next = false;
    uint8_t port61 = 0;
    bool refresh_toggle = false;
    bool speaker_sounding = false;
    unsigned speaker_starts = 0;
};

Timer timer;

uint64_t tick_time_us(uint64_t tick)
{
    return tick * channel0_count * 1000000 / input_hertz;
}

// The BIOS runs channel 0 as a square wave: its output rises at the start
// of every period and falls half-way through it. The 8259 keeps a request
// only while the line stays high, so the tick holds its line up for that
// half period, as the chip does, and a tick the CPU could not take by then
// (interrupts off or IRQ 0 masked that long) is gone. Should the PC fall far
// behind (a real clock and a long stretch without entries), the missed
// ticks are lost too, but the period it wakes in is still raised.
// Returns when the output next changes.
uint64_t change_channel0(uint64_t now)
{
    if (timer.output_high && now >= timer.output_falls_us) {
        pic::set_irq_line(timer_irq, false);
        timer.output_high = false;
    }
    if (now < timer.next_tick_us) return timer.output_high ? timer.output_falls_us : timer.next_tick_us;
    ++timer.ticks_raised;
    if (now >= tick_time_us(timer.ticks_raised + 1)) {
        timer.ticks_raised = now * input_hertz / (uint64_t{channel0_count} * 1000000);
    }
    uint64_t period_start = tick_time_us(timer.ticks_raised);
    timer.next_tick_us = tick_time_us(timer.ticks_raised + 1);
    timer.output_falls_us = period_start + (timer.next_tick_us - period_start) / 2;
    timer.output_high = true;
    pic::set_irq_line(timer_irq, true);
    return timer.output_falls_us;
}

// The period's bounds are kept for the entries that find no change due.
uint64_t step_channel0(void*, uint64_t now)
{
    uint64_t next = change_channel0(now);
    if constexpr (oracle::enabled) {
        uint64_t period_start = tick_time_us(timer.ticks_raised);
        uint64_t period_end = tick_time_us(timer.ticks_raised + 1);
        uint64_t falls = period_start + (period_end - period_start) / 2;
        oracle::expect("the timer", "its next period", timer.next_tick_us, period_end);
        if (timer.output_high) oracle::expect("the timer", "its output's fall", timer.output_falls_us, falls);
        oracle::expect("the timer", "its next change", next, timer.output_high ? falls : period_end);
    }
    return next;
}

uint32_t speaker_hertz() { return input_hertz / timer.channel2_count; }

void update_speaker(bool count_changed)
{
    bool sounding = (timer.port61 & 0x03) == 0x03;
    if (sounding == timer.speaker_sounding && !(sounding && count_changed)) return;
    if (sounding && !timer.speaker_sounding) ++timer.speaker_starts;
    timer.speaker_sounding = sounding;
    host().speaker(sounding, sounding ? speaker_hertz() : 0);
}

void write_channel2(uint8_t value)
{
    if (!timer.channel2_high_byte_next) {
        timer.channel2_count = (timer.channel2_count & 0xFF00) | value;
        timer.channel2_high_byte_next = true;
        return;
    }
    timer.channel2_count = (timer.channel2_count & 0x00FF) | (uint32_t{value} << 8);
    if (timer.channel2_count == 0) timer.channel2_count = 65536;
    timer.channel2_high_byte_next = false;
    update_speaker(true);
}

uint8_t read_port61()
{
    timer.refresh_toggle = !timer.refresh_toggle;
    uint8_t value = timer.port61 & 0x0F;
    if (timer.refresh_toggle) value |= 0x10;
    if (timer.port61 & 0x01) value |= 0x20;
    return value;
}

}  // namespace

void install()
{
    timer = Timer{};
    timer.next_tick_us = tick_time_us(1);
    bus::claim_ports(
        channel2_port, 2, nullptr, [](void*, uint16_t) { return bus::Access{0xFF, false}; },
        [](void*, uint16_t offset, uint8_t value) {
            if (offset == 0) write_channel2(value);
            else if ((value & 0xC0) == 0x80 && (value & 0x30) != 0) timer.channel2_high_byte_next = false;
            return true;
        });
    bus::claim_ports(
        speaker_port, 1, nullptr, [](void*, uint16_t) { return bus::Access{read_port61(), false}; },
        [](void*, uint16_t, uint8_t value) {
            timer.port61 = value;
            update_speaker(false);
            return true;
        });
    bus::add_device({nullptr, step_channel0, [](const void*) { return next_tick_us(); }, nullptr});
}

uint64_t next_tick_us() { return timer.next_tick_us; }
bool speaker_on() { return timer.speaker_sounding; }
unsigned speaker_starts() { return timer.speaker_starts; }

}  // namespace pc::pit
