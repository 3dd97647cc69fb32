#include "door/serial/uart_probe.h"

#include "door/serial/com_ports.h"
#include "door/serial/line_access.h"

namespace {

enum : uint8_t {
    MCR_OUT2 = 0x08,           // gates the UART's interrupt onto its IRQ line
    IER_THR_EMPTY = 0x02,
    PIC_READ_IRR = 0x0A,       // OCW3: the next read of the command port gives the requests
};

bool requested(uint16_t pic_command, uint8_t bit)
{
    out_byte(pic_command, PIC_READ_IRR);
    return (in_byte(pic_command) & bit) != 0;
}

}  // namespace

uint16_t uart_answers(uint16_t irq)
{
    uint16_t pic_command = irq < 8 ? PIC_MASTER_COMMAND : PIC_SLAVE_COMMAND;
    uint8_t bit = static_cast<uint8_t>(1u << (irq & 7));
    InterruptsOff quiet;
    uint8_t ier = uart_in(UART_IER);
    uint8_t mcr = uart_in(UART_MCR);
    // With its interrupts masked the UART drops its line, so a request seen
    // next is its own; dropping it again before interrupts are back on
    // withdraws it before the 8259 hands it to anyone.
    static const uint8_t ier_steps[] = {0, IER_THR_EMPTY, 0};
    uart_out(UART_MCR, static_cast<uint8_t>(mcr | MCR_OUT2));
    bool answered = true;
    for (uint8_t step : ier_steps) {
        uart_out(UART_IER, step);
        if (requested(pic_command, bit) != (step != 0)) answered = false;
    }
    uart_out(UART_MCR, mcr);
    uart_out(UART_IER, ier);
    return answered ? 1 : 0;
}
