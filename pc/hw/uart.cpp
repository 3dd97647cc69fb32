#include "pc/hw/uart.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "pc/hw/cpu.h"
#include "pc/hw/io_bus.h"
#include "pc/hw/pic.h"
#include "pc/hw/uart_chip.h"
#include "pc/hw/uart_registers.h"

namespace pc {

namespace {

struct SerialPort {
    std::unique_ptr<UartChip> chip;
    int irq;
};

std::vector<SerialPort> ports;
// The chips with a line plugged in: the ones stepped at every entry.
std::vector<UartChip*> lined_chips;

// COM1 and COM3 (and COM2 and COM4) share an IRQ line; only a UART with OUT2
// on drives it, so the line is high when any of them drives it.
void drive_irq(int irq)
{
    bool level = false;
    for (const SerialPort& port : ports)
        if (port.irq == irq && port.chip->irq_line()) level = true;
    pic::set_irq_line(irq, level);
}

// Reading the clock costs more than an unpaced UART's whole step, and an
// unpaced UART has no use for it.
uint64_t time_for(const UartChip& uart) { return uart.paced() ? now_us() : 0; }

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
    for (int n = 0; n < 4; ++n) {
        const ComPortConfig& com = config.com[n];
        uint16_t base = com.base ? com.base : uart::com_defaults[n].base;
        int irq = com.irq >= 0 ? com.irq : uart::com_defaults[n].irq;
        auto chip = std::make_unique<UartChip>(com.uart, com.line, com.paced, com.speed);
        UartChip* uart = chip.get();
        uart->on_irq_change = [irq](bool) { drive_irq(irq); };
        bus::claim_ports(
            base, 8,
            [uart, base](uint16_t port) {
                uint8_t value = uart->read(static_cast<uint8_t>(port - base), time_for(*uart));
                bus::set_access_work(uart->last_access_was_work());
                return value;
            },
            [uart, base](uint16_t port, uint8_t value) {
                uart->write(static_cast<uint8_t>(port - base), value, time_for(*uart));
                bus::set_access_work(uart->last_access_was_work());
            });
        if (uart->line()) lined_chips.push_back(uart);
        ports.push_back({std::move(chip), irq});
    }
    bus::on_entry([] {
        for (UartChip* uart : lined_chips) uart->advance(time_for(*uart));
    });
    bus::on_next_event([] {
        // Asked before the PC goes idle: lines push out what they batched.
        uint64_t next = bus::no_event;
        for (UartChip* uart : lined_chips) {
            uart->line()->flush();
            next = std::min(next, uart->next_event_us());
        }
        return next;
    });
}

void uarts_finish_sending()
{
    for (UartChip* uart : lined_chips) {
        uart->finish_sending();
        uart->line()->flush();
    }
}

}  // namespace pc
