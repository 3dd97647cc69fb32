// How much a door waiting for a key costs: the CPU time of a real-clock PC
// while a key-poll loop waits ten seconds, and the wall time the virtual
// clock needs for six minutes of the same loop with every tick delivered.
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

#include "host/program_host.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

constexpr uint64_t second_us = 1000000;
constexpr uint16_t key_word = 0x1C0D;

unsigned long ticks = 0;
InterruptVector bios_tick;

void count_tick(Registers& r)
{
    ++ticks;
    chain_to(bios_tick, r);
}

// The kit's way of waiting: check the keyboard until a key is there.
void poll_until_key()
{
    for (;;) {
        Registers r;
        r.ax = 0x0100;
        interrupt(0x16, r);
        if (!r.zero) break;
    }
    Registers r;
    r.ax = 0x0000;
    interrupt(0x16, r);
}

void boot_with_key_after(bool virtual_clock, uint64_t wait_us, std::shared_ptr<pc::Host> host)
{
    pc::Config config;
    config.virtual_clock = virtual_clock;
    config.host = std::move(host);
    pc::boot(config);
    ticks = 0;
    bios_tick = get_vector(0x08);
    set_vector(0x08, count_tick, InterruptKind::HARDWARE);
    pc::at_time(pc::now_us() + wait_us, [] { pc::push_key(key_word); });
}

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main()
{
    boot_with_key_after(false, 10 * second_us, std::make_shared<host::ProgramHost>());
    double cpu_before = cpu_seconds();
    auto wall_before = std::chrono::steady_clock::now();
    poll_until_key();
    double cpu = cpu_seconds() - cpu_before;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    std::printf("real clock, key-poll loop waiting %.1f s: CPU %.3f s user+sys = %.2f%% of a core, %lu ticks\n",
                wall, cpu, 100 * cpu / wall, ticks);

    boot_with_key_after(true, 360 * second_us, std::make_shared<pc::Host>());
    wall_before = std::chrono::steady_clock::now();
    poll_until_key();
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    std::printf("virtual clock, six minutes of the key-poll loop: %.1f ms wall, %lu ticks delivered\n",
                wall * 1000, ticks);
    return 0;
}
