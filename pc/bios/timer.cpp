#include "pc/bios/timer.h"

#include "pc/host_link.h"
#include "pc/hw/cpu.h"
#include "pc/hw/pc_clock.h"
#include "pc/hw/pic.h"
#include "pc/hw/pit.h"

namespace pc::bios_timer {
namespace {

uint32_t tick_count = 0;
bool hooked = false;

void vector_changed(InterruptHandler new_handler)
{
    bool now_hooked = new_handler != handler;
    if (now_hooked == hooked) return;
    hooked = now_hooked;
    host().door_hooks(hooked);
}

}  // namespace

void install()
{
    // The BIOS sets the count from the clock at start-up.
    clock::DateTime now = clock::local_time();
    uint64_t seconds = static_cast<uint64_t>(now.hour * 3600 + now.minute * 60 + now.second);
    tick_count = static_cast<uint32_t>(seconds * pit::input_hertz / pit::channel0_count);
    hooked = false;
    cpu::watch_vector(vector, vector_changed);
    set_vector(vector, handler, InterruptKind::HARDWARE);
}

void handler(Registers& registers)
{
    if (++tick_count >= ticks_per_day) tick_count = 0;
    interrupt(user_tick_vector, registers);
    out_byte(pic::master_command_port, 0x20);
}

uint32_t ticks_since_midnight() { return tick_count; }

}  // namespace pc::bios_timer
