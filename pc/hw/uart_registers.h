// The serial ports as the PC's devices know them: where COM1-COM4 sit unless
// the configuration moves them, and the UART's register offsets and bits.
// The UART model and the INT 14h drivers that drive it both use these.
//
// Register map (offset from the base address):
//   0  RBR read / THR write        (DLAB=1: divisor latch low)
//   1  IER                         (DLAB=1: divisor latch high)
//   2  IIR read / FCR write        (FCR only on the 16550A)
//   3  LCR    4  MCR    5  LSR    6  MSR    7  scratch (not on the 8250)
#ifndef TOLVARIN_PC_HW_UART_REGISTERS_H
#define TOLVARIN_PC_HW_UART_REGISTERS_H

#include <cstdint>

namespace pc::uart {

struct ComDefault {
    uint16_t base;
    int irq;
};

// COM1 and COM3 share IRQ 4, COM2 and COM4 IRQ 3.
constexpr ComDefault com_defaults[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

// The bit rate of divisor 1: the PC's 1.8432 MHz UART clock over 16.
constexpr uint32_t clock_bits_per_second = 115200;

enum Register : uint8_t { RBR = 0, THR = 0, IER = 1, IIR = 2, FCR = 2, LCR = 3, MCR = 4, LSR = 5, MSR = 6, SCRATCH = 7 };

enum : uint8_t {
    IER_RECEIVE = 0x01, IER_TRANSMIT = 0x02, IER_LINE = 0x04, IER_MODEM = 0x08,
    LCR_DLAB = 0x80,
    MCR_DTR = 0x01, MCR_RTS = 0x02, MCR_OUT1 = 0x04, MCR_OUT2 = 0x08, MCR_LOOP = 0x10,
    LSR_DATA_READY = 0x01, LSR_OVERRUN = 0x02, LSR_THR_EMPTY = 0x20, LSR_TX_EMPTY = 0x40,
    MSR_CTS = 0x10, MSR_DSR = 0x20, MSR_RI = 0x40, MSR_DCD = 0x80,
    IIR_NONE = 0x01, IIR_MODEM = 0x00, IIR_THR_EMPTY = 0x02, IIR_RECEIVE = 0x04,
    IIR_LINE = 0x06, IIR_TIMEOUT = 0x0C, IIR_FIFOS_ON = 0xC0,
};

}  // namespace pc::uart

#endif
