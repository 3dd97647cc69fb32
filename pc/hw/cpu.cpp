#include "pc/hw/cpu.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "pc/hw/idle.h"
#include "pc/hw/io_bus.h"
#include "pc/hw/pc_clock.h"
#include "pc/hw/pic.h"
#include "pc/program_name.h"

namespace pc::cpu {
namespace {

constexpr uint8_t ctrl_break_vector = 0x23;

struct VectorWatch {
    uint8_t vector;
    void (*changed)(InterruptHandler handler);
};

struct Cpu {
    bool interrupt_flag = true;
    InterruptVector vectors[256] = {};
    VectorWatch watches[max_vector_watches] = {};
    unsigned watch_count = 0;
    uint64_t entries = 0;
    uint64_t deliveries[256] = {};
    int hardware_handlers_running = 0;
};

Cpu state;
std::atomic<bool> ctrl_break_posted{false};

[[gnu::noinline]] void deliver_pending_interrupts()
{
    while (state.interrupt_flag && pic::interrupt_pending()) {
        uint8_t vector = pic::acknowledge();
        idle::note_interrupt();
        ++state.deliveries[vector];
        Registers scratch;
        state.interrupt_flag = false;
        ++state.hardware_handlers_running;
        state.vectors[vector].handler(scratch);
        --state.hardware_handlers_running;
        state.interrupt_flag = true;
    }
}


// A handler was set on `vector`: whoever watches it hears.
void vector_set(uint8_t vector, InterruptHandler handler)
{
    for (unsigned i = 0; i < state.watch_count; ++i)
        if (state.watches[i].vector == vector) state.watches[i].changed(handler);
}

void serve_ctrl_break()
{
    // A plain load first: the exchange is a locked bus cycle.
    if (!ctrl_break_posted.load(std::memory_order_relaxed) || !ctrl_break_posted.exchange(false)) return;
    Registers registers;
    state.vectors[ctrl_break_vector].handler(registers);
}

// Most entries only count themselves. One at the end of the clock's count
// (a moment, or the entry after device work fell due) moves the clock on,
// runs the due work and, on the main line, serves a Ctrl-Break from the
// host: the break is looked for at every moment (every entry on the
// virtual clock) and after every wait, the signal's own wake-up included,
// and a signal's moment is the host's anyway. Out of line: its registers
// would give every entry a stack frame.
[[gnu::noinline]] void look_beyond_the_count(bool serve_break)
{
    clock::look();
    uint64_t now = clock::now_us();
    if (bus::work_due(now)) bus::run_due_devices(now);
    if (serve_break) serve_ctrl_break();
    clock::look_next(bus::work_due(clock::now_us()));
}

// The kit's port accesses, interrupt-flag changes and software interrupts
// in this file take the entry inline: they are most of the entries a busy
// door makes.
[[gnu::always_inline]] inline void enter_inline()
{
    ++state.entries;
    if (clock::count_entry()) look_beyond_the_count(true);
    // Most entries find nothing to deliver: the test stays in line, and asks
    // the controllers first, since the flag is mostly set.
    if (pic::interrupt_pending() && state.interrupt_flag) deliver_pending_interrupts();
}

}  // namespace

void reset()
{
    state = Cpu{};
    for (InterruptVector& vector : state.vectors) vector = InterruptVector{iret, InterruptKind::SOFTWARE, 0};
    ctrl_break_posted = false;
}

void iret(Registers& registers) { (void)registers; }

void call_as_interrupt(InterruptHandler handler, Registers& registers)
{
    bool saved = state.interrupt_flag;
    state.interrupt_flag = false;
    handler(registers);
    state.interrupt_flag = saved;
}

void enter() { enter_inline(); }

void run_hardware()
{
    if (clock::count_entry()) look_beyond_the_count(false);
    deliver_pending_interrupts();
}

void watch_vector(uint8_t vector, void (*changed)(InterruptHandler handler))
{
    if (state.watch_count >= max_vector_watches) {
        std::fprintf(stderr, "%s: more than %u vector watches on one PC\n", started_name(), max_vector_watches);
        std::abort();
    }
    state.watches[state.watch_count++] = {vector, changed};
}

bool interrupt_flag() { return state.interrupt_flag; }
InterruptHandler handler_of(uint8_t vector) { return state.vectors[vector].handler; }
bool serving_hardware_interrupt() { return state.hardware_handlers_running != 0; }
void set_interrupt_flag(bool enabled) { state.interrupt_flag = enabled; }
void post_ctrl_break() { ctrl_break_posted = true; }
uint64_t entries() { return state.entries; }
uint64_t deliveries(uint8_t vector) { return state.deliveries[vector]; }

}  // namespace pc::cpu

// The kit's view.

// A device that tells work from quiet accesses notes its work itself; a
// write to any other device is work, a read from it quiet.
uint8_t in_byte(uint16_t port)
{
    pc::cpu::enter_inline();
    pc::idle::pay_quiet_time();
    pc::bus::Access access = pc::bus::read_port(port);
    if (!access.work) pc::idle::note_quiet_access();
    return access.value;
}

void out_byte(uint16_t port, uint8_t value)
{
    pc::cpu::enter_inline();
    pc::idle::pay_quiet_time();
    if (pc::bus::write_port(port, value)) pc::idle::note_work();
    else pc::idle::note_quiet_access();
}

void disable_interrupts()
{
    pc::cpu::enter_inline();
    pc::cpu::state.interrupt_flag = false;
}

void enable_interrupts()
{
    pc::cpu::state.interrupt_flag = true;
    pc::cpu::enter_inline();
}

// A look at the flag is no entry: it is no step of the kit's that an
// interrupt could come between, and every guard that looks then clears the
// flag, which is an entry.
bool interrupts_enabled() { return pc::cpu::state.interrupt_flag; }

FarPointer far_pointer(const void* object)
{
    return FarPointer{reinterpret_cast<uintptr_t>(object)};
}

uint8_t far_read_byte(FarPointer at, uint16_t index)
{
    return static_cast<const uint8_t*>(pc::cpu::host_address(at))[index];
}

InterruptVector get_vector(uint8_t number)
{
    pc::cpu::enter();
    return pc::cpu::state.vectors[number];
}

void set_vector(uint8_t number, const InterruptVector& vector)
{
    pc::cpu::enter();
    InterruptVector& entry = pc::cpu::state.vectors[number];
    entry = vector;
    if (entry.handler == nullptr) entry = InterruptVector{pc::cpu::iret, InterruptKind::SOFTWARE, 0};
    pc::cpu::vector_set(number, entry.handler);
}

void set_vector(uint8_t number, InterruptHandler handler, InterruptKind kind)
{
    set_vector(number, InterruptVector{handler, kind, 0});
}

void chain_to(const InterruptVector& previous, Registers& registers)
{
    pc::cpu::enter_inline();
    if (previous.handler) pc::cpu::call_as_interrupt(previous.handler, registers);
}

void interrupt(uint8_t number, Registers& registers)
{
    pc::cpu::enter_inline();
    pc::cpu::call_as_interrupt(pc::cpu::state.vectors[number].handler, registers);
}
