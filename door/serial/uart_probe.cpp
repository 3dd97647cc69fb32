#include "door/serial/uart_probe.h"

#include "door/serial/com_ports.h"
#include "door/serial/line_access.h"

namespace {

enum : uint8_t {
    IER_THR_EMPTY = 0x02,
    PIC_READ_IRR = 0x0A,       // OCW3: the next read of the command port gives the requests
};

bool requested(uint16_t pic_command, uint8_t bit)
{
    out_byte(pic_command, PIC_READ_IRR);
    return (in_byte(pic_command) & bit) != 0;
}

}  // namespace

uint16_t uart_answers()
{
    uint16_t pic_command = door.irq_vector >= 0x70 ? PIC_SLAVE_COMMAND : PIC_MASTER_COMMAND;
    uint8_t bit = door.irq_mask_bit;
    disable_interrupts();   // the door is not open yet: the main line, interrupts on
    uint8_t mcr = uart_in(UART_MCR);
    uint8_t ier = uart_in(UART_IER);
    // The request must come with the UART's interrupt and go with it: one
    // that stays is another device's. Dropped before interrupts are back on,
    // it is withdrawn before the 8259 hands it to anyone.
    uart_out(UART_MCR, MCR_RTS_HIGH);   // DTR and RTS as the caller has them, OUT2 for the IRQ
    uart_out(UART_IER, IER_THR_EMPTY);
    bool answered = requested(pic_command, bit);
    uart_out(UART_IER, 0);
    answered = answered && !requested(pic_command, bit);
    uart_out(UART_MCR, mcr);
    uart_out(UART_IER, ier);
    enable_interrupts();
    return answered ? 1 : 0;
}
