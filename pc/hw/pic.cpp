#include "pc/hw/pic.h"

#include <bit>

#include "pc/hw/io_bus.h"
#include "pc/hw/oracle.h"

namespace pc::pic {
namespace {

// Which ICW the data port expects next.
enum class InitStep { none, vector_base, cascade, mode };

struct Controller {
    uint8_t mask = 0xFF;
    uint8_t requests = 0;     // IRR
    uint8_t in_service = 0;   // ISR
    uint8_t line_levels = 0;
    uint8_t vector_base = 0;
    bool read_in_service = false;
    bool single = false;
    bool expect_mode = false;
    InitStep step = InitStep::none;
};

struct Pics {
    Controller master;
    Controller slave;
    // Whether the master would deliver now. The CPU asks at every entry, so
    // it is worked out whenever a request, mask or in-service bit changes.
    bool pending = false;
};

Pics pics;

constexpr uint8_t bit(int n) { return static_cast<uint8_t>(1u << n); }

bool slave_wants_service();

// The request bits the controller sees: its own latches and, on the master,
// the slave's output on the cascade input.
uint8_t requests_of(const Controller& chip)
{
    uint8_t requests = chip.requests;
    if (&chip == &pics.master && slave_wants_service()) requests |= bit(cascade_irq);
    return requests;
}

// The highest-priority IRQ that may interrupt now, or -1: fully nested mode,
// so anything in service blocks itself and everything below it.
int deliverable(const Controller& chip)
{
    uint8_t candidates = requests_of(chip) & static_cast<uint8_t>(~chip.mask);
    if (candidates == 0) return -1;
    int n = std::countr_zero(candidates);
    uint8_t this_and_above = static_cast<uint8_t>((2u << n) - 1);
    return (chip.in_service & this_and_above) ? -1 : n;
}

bool slave_wants_service() { return deliverable(pics.slave) >= 0; }

void refresh_pending() { pics.pending = deliverable(pics.master) >= 0; }

// A line or an end of interrupt that changes no request leaves the pending
// interrupt as it was, without a refresh.
void check_kept_state()
{
    oracle::expect("the 8259s", "a pending interrupt", pics.pending, deliverable(pics.master) >= 0);
}

void end_of_interrupt(Controller& chip, uint8_t command)
{
    if ((command & 0xE0) == 0x20) {   // non-specific: the highest in service
        for (int n = 0; n < 8; ++n) {
            if (chip.in_service & bit(n)) {
                chip.in_service &= static_cast<uint8_t>(~bit(n));
                return;
            }
        }
    } else if ((command & 0xE0) == 0x60) {
        chip.in_service &= static_cast<uint8_t>(~bit(command & 7));
    }
}

void write_command(Controller& chip, uint8_t value)
{
    if (value & 0x10) {   // ICW1
        chip.mask = 0;
        chip.in_service = 0;
        chip.requests = 0;
        chip.read_in_service = false;
        chip.single = (value & 0x02) != 0;
        chip.expect_mode = (value & 0x01) != 0;
        chip.step = InitStep::vector_base;
    } else if ((value & 0x18) == 0x08) {   // OCW3
        if (value & 0x02) chip.read_in_service = (value & 0x01) != 0;
    } else {
        end_of_interrupt(chip, value);
    }
}

void write_data(Controller& chip, uint8_t value)
{
    switch (chip.step) {
    case InitStep::vector_base:
        chip.vector_base = value & 0xF8;
        chip.step = !chip.single ? InitStep::cascade : chip.expect_mode ? InitStep::mode : InitStep::none;
        break;
    case InitStep::cascade:
        chip.step = chip.expect_mode ? InitStep::mode : InitStep::none;
        break;
    case InitStep::mode:
        chip.step = InitStep::none;
        break;
    case InitStep::none:
        chip.mask = value;
        break;
    }
}

uint8_t acknowledge_highest()
{
    int n = deliverable(pics.master);
    if (n < 0) return static_cast<uint8_t>(pics.master.vector_base + 7);   // spurious
    pics.master.in_service |= bit(n);
    if (n != cascade_irq || !slave_wants_service()) {
        pics.master.requests &= static_cast<uint8_t>(~bit(n));
        return static_cast<uint8_t>(pics.master.vector_base + n);
    }
    int s = deliverable(pics.slave);
    pics.slave.in_service |= bit(s);
    pics.slave.requests &= static_cast<uint8_t>(~bit(s));
    return static_cast<uint8_t>(pics.slave.vector_base + s);
}

// Offset 0 is the command port, 1 the data port.
bus::Access read_controller(void* device, uint16_t offset)
{
    const Controller& chip = *static_cast<const Controller*>(device);
    if (offset == 1) return {chip.mask, false};
    return {chip.read_in_service ? chip.in_service : requests_of(chip), false};
}

bool write_controller(void* device, uint16_t offset, uint8_t value)
{
    Controller& chip = *static_cast<Controller*>(device);
    if (offset == 1) write_data(chip, value);
    else write_command(chip, value);
    refresh_pending();
    if constexpr (oracle::enabled) check_kept_state();
    // An end of interrupt or a mask moves no data: a handler that found
    // nothing to do leaves the door as idle as it was.
    return false;
}

void claim(uint16_t command_port, Controller& chip)
{
    bus::claim_ports(command_port, 2, &chip, read_controller, write_controller);
}

}  // namespace

void install()
{
    pics = Pics{};
    pics.master.vector_base = 0x08;
    pics.slave.vector_base = 0x70;
    // Timer, keyboard and the cascade open, as a PC BIOS hands over the machine.
    pics.master.mask = 0xB8;
    pics.slave.mask = 0xFF;
    refresh_pending();
    claim(master_command_port, pics.master);
    claim(slave_command_port, pics.slave);
}

void set_irq_line(int irq, bool level)
{
    if (irq < 0 || irq > 15) return;
    Controller& chip = irq < 8 ? pics.master : pics.slave;
    uint8_t line = bit(irq & 7);
    bool was_high = (chip.line_levels & line) != 0;
    if (level) chip.line_levels |= line;
    else chip.line_levels &= static_cast<uint8_t>(~line);
    if (level == was_high) return;
    // The request latch is transparent to the line: a rising edge sets it
    // and only the acknowledge clears it, but a line that falls before the
    // acknowledge takes its request back with it. (The chip would answer an
    // acknowledge already under way with its default IRQ 7; here the CPU
    // takes interrupts only at its entries, so none is ever under way.) A
    // UART that raises its line and drops it again inside its own handler,
    // when the handler fills the holding register and then disarms the
    // transmitter, leaves no stale interrupt behind that finds nothing.
    uint8_t requests = chip.requests;
    if (level) chip.requests |= line;
    else chip.requests &= static_cast<uint8_t>(~line);
    // A line that falls once its request was acknowledged changes nothing
    // the controllers would deliver.
    if (chip.requests != requests) refresh_pending();
    if constexpr (oracle::enabled) check_kept_state();
}

bool interrupt_pending() { return pics.pending; }

uint8_t acknowledge()
{
    uint8_t vector = acknowledge_highest();
    refresh_pending();
    return vector;
}

}  // namespace pc::pic
