#include "pc/hw/uart.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "pc/hw/pc_clock.h"
#include "pc/hw/cpu.h"
#include "pc/hw/io_bus.h"
#include "pc/hw/oracle.h"
#include "pc/hw/pic.h"
#include "pc/hw/uart_chip.h"
#include "pc/hw/uart_registers.h"

namespace pc {

namespace {

struct SerialPort {
    std::unique_ptr<UartChip> chip;
    int irq;
    bus::DeviceId line_device = 0;   // with a line: its looks at the host's side
};

std::vector<SerialPort> ports;
// The chips with a line plugged in.
std::vector<UartChip*> lined_chips;
// How many UARTs drive each IRQ line high. COM1 and COM3 (and COM2 and
// COM4) share an IRQ line; only a UART with OUT2 on drives it, so the line
// is high while any of them drives it. Each chip tells only of its own
// output's changes, so counting them keeps the line without asking the
// others at every change.
std::array<uint8_t, 16> drivers_high{};
bus::DeviceId uarts_device = 0;

void drive_irq(int irq, bool level)
{
    if (irq < 0 || irq >= static_cast<int>(drivers_high.size())) return;
    uint8_t& high = drivers_high[static_cast<size_t>(irq)];
    high = static_cast<uint8_t>(level ? high + 1 : high - 1);
    pic::set_irq_line(irq, high != 0);
    if constexpr (oracle::enabled) {
        uint8_t driving = 0;
        for (const SerialPort& port : ports) driving += port.irq == irq && port.chip->irq_line();
        oracle::expect("the UARTs", "how many drive an IRQ line", high, driving);
    }
}

static_assert(UartChip::never_us == bus::no_event);

UartTime time_now() { return {clock::now_us(), clock::moment()}; }

// After an access or a step: when the chip wants its next step.
void wake_for(const UartChip& uart)
{
    UartChip::NextStep step = uart.next_step(clock::moment());
    if (step.at_next_moment) bus::wake_at_next_moment(uarts_device);
    else if (step.at_us != bus::no_event) bus::wake(uarts_device, step.at_us);
}

bus::Access read_register(void* chip, uint16_t offset)
{
    UartChip& uart = *static_cast<UartChip*>(chip);
    uint8_t value = uart.read(static_cast<uint8_t>(offset), time_now());
    wake_for(uart);
    return {value, uart.last_access_was_work()};
}

bool write_register(void* chip, uint16_t offset, uint8_t value)
{
    UartChip& uart = *static_cast<UartChip*>(chip);
    uart.write(static_cast<uint8_t>(offset), value, time_now());
    wake_for(uart);
    return uart.last_access_was_work();
}

// A chip steps when its own next step is due.
uint64_t step_uarts(void*, uint64_t)
{
    for (SerialPort& port : ports) {
        UartChip& uart = *port.chip;
        UartTime at = time_now();
        if (uart.step_due(at)) uart.advance(at);
        wake_for(uart);
    }
    return bus::no_event;
}

// A line is a device of its own: the UART looks at its host's side
// whenever the spell the line named is over (a socket's bytes wait there
// until then), and at every entry when the line may change at any moment.
// The chip steps at each look, once, with its own step if that is due too:
// the line devices come before the chips' on the bus.
uint64_t look_at_line(void* port, uint64_t now_us)
{
    UartChip& uart = *static_cast<SerialPort*>(port)->chip;
    uint64_t spell = uart.look_at_host();
    wake_for(uart);
    return now_us + spell;
}

// Before the PC goes idle: the line pushes out what it batched, and
// whatever wakes the PC (a caller's key, room to send) is looked for at the
// first entry after the wait.
void line_before_idle(void* port)
{
    SerialPort& serial = *static_cast<SerialPort*>(port);
    serial.chip->line()->flush();
    bus::wake(serial.line_device, 0);
}

uint64_t next_uart_event_us(const void*)
{
    uint64_t next = bus::no_event;
    for (const SerialPort& port : ports)
        if (port.chip->line()) next = std::min(next, port.chip->next_event_us());
    return next;
}

}  // namespace

uint64_t uart_interrupts()
{
    // Each IRQ counted once, though two ports may share it.
    bool counted[16] = {};
    uint64_t total = 0;
    for (const SerialPort& port : ports) {
        if (port.irq < 0 || port.irq > 15 || counted[port.irq]) continue;
        counted[port.irq] = true;
        total += cpu::deliveries(static_cast<uint8_t>(port.irq < 8 ? 0x08 + port.irq : 0x70 + port.irq - 8));
    }
    return total;
}

uint64_t uart_bytes_sent()
{
    uint64_t total = 0;
    for (const SerialPort& port : ports) total += port.chip->bytes_sent();
    return total;
}

void install_uarts(const Config& config)
{
    ports.clear();
    lined_chips.clear();
    drivers_high = {};
    for (int n = 0; n < 4; ++n) {
        const ComPortConfig& com = config.com[n];
        uint16_t base = com.base ? com.base : uart::com_defaults[n].base;
        int irq = com.irq >= 0 ? com.irq : uart::com_defaults[n].irq;
        auto chip = std::make_unique<UartChip>(com.uart, com.line, com.paced, com.speed);
        UartChip* uart = chip.get();
        uart->on_irq_change = [irq](bool level) { drive_irq(irq, level); };
        bus::claim_ports(base, 8, uart, read_register, write_register);
        if (uart->line()) lined_chips.push_back(uart);
        ports.push_back({std::move(chip), irq});
    }
    // The ports stay where they are from here on.
    for (SerialPort& port : ports)
        if (port.chip->line()) port.line_device = bus::add_device({&port, look_at_line, nullptr, line_before_idle});
    uarts_device = bus::add_device({nullptr, step_uarts, next_uart_event_us, nullptr});
}

void uarts_finish_sending()
{
    for (UartChip* uart : lined_chips) {
        uart->finish_sending();
        uart->line()->flush();
    }
}

}  // namespace pc
