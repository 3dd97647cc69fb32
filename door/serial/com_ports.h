// Where the kit finds a UART and how it reaches the UART's interrupt: the
// COM table, the 8259 ports and commands it writes, and the sums that turn
// an IRQ into its vector, mask bit and end-of-interrupt command.
//
// IRQ 0-7 sit on the master 8259 at vectors 08h-0Fh, IRQ 8-15 on the slave
// at 70h-77h; the slave reaches the CPU through the master's IRQ 2, so a
// handler on the slave ends its interrupt on both chips.
#ifndef TOLVARIN_DOOR_SERIAL_COM_PORTS_H
#define TOLVARIN_DOOR_SERIAL_COM_PORTS_H

#include <stdint.h>

enum PicPort : uint16_t {
    PIC_MASTER_COMMAND = 0x20,
    PIC_MASTER_MASK = 0x21,
    PIC_SLAVE_COMMAND = 0xA0,
    PIC_SLAVE_MASK = 0xA1,
};

enum : uint8_t {
    PIC_EOI = 0x20,              // non-specific end of interrupt
    PIC_SPECIFIC_EOI = 0x60,     // + the IRQ's number on its chip
    PIC_CASCADE_BIT = 0x04,      // the master's IRQ 2, where the slave hangs
    PIC_CASCADE_EOI = 0x62,      // the master's specific EOI for IRQ 2
};

struct ComPort {
    uint16_t base;
    uint8_t irq;
};

// COM1-COM4 where the BIOS puts them.
extern const ComPort com_table[4];

// Sets irq_vector, irq_mask_bit and eoi_command for IRQ 0-15; 0 (nothing
// set) for any other number.
uint16_t use_irq(uint16_t irq);

#endif
