// How the serial files reach the hardware: the UART's register offsets and bits,
// the INT 14h call into a FOSSIL or DigiBoard driver, and the guard that keeps
// interrupts off around an update the UART handler shares.
#ifndef TOLVARIN_DOOR_SERIAL_LINE_ACCESS_H
#define TOLVARIN_DOOR_SERIAL_LINE_ACCESS_H

#include <stdint.h>
#include "door/common/interrupts_off.h"
#include "door/session/door_session.h"
#include "pc/pc.h"

enum UartRegister : uint16_t {
    UART_DATA = 0,   // receive buffer / transmit holding register
    UART_IER = 1,
    UART_IIR = 2,    // read; the FIFO control register when written
    UART_FCR = 2,
    UART_LCR = 3,
    UART_MCR = 4,
    UART_LSR = 5,
    UART_MSR = 6,
};

// The register bits both the driver and modem control look at.
enum : uint8_t {
    MCR_RTS_HIGH = 0x0B,   // DTR, RTS, OUT2
    MCR_RTS_LOW = 0x09,    // DTR, OUT2
    LSR_DATA_READY = 0x01,
    LSR_THR_EMPTY = 0x20,
    MSR_CTS = 0x10,
    MSR_DSR = 0x20,
    MSR_DCD = 0x80,
};

inline uint8_t uart_in(uint16_t reg) { return in_byte(static_cast<uint16_t>(door.uart_base + reg)); }
inline void uart_out(uint16_t reg, uint8_t value) { out_byte(static_cast<uint16_t>(door.uart_base + reg), value); }

// One driver call with the whole of AX; DX = the port, the door's unless the
// start-up names one.
inline Registers driver_call_ax(uint16_t ax, int16_t port = door.com_port)
{
    Registers registers;
    registers.ax = ax;
    registers.dx = static_cast<uint16_t>(port);
    interrupt(0x14, registers);
    return registers;
}

// AH = function, AL = argument.
inline Registers driver_call(uint8_t function, uint8_t argument = 0)
{
    return driver_call_ax(static_cast<uint16_t>((function << 8) | argument));
}

// RTS is high unless the receive queue is full: whoever rewrites the modem
// control register (a line-status check, a control byte from the caller, a
// fresh UART set-up) keeps a caller held back who has nowhere to go.
inline uint8_t mcr_for_receive_flow() { return door.rx_flow_stopped ? MCR_RTS_LOW : MCR_RTS_HIGH; }

inline bool line_is_uart() { return !door.use_fossil && !door.use_digi; }
inline bool line_in_use() { return !(door.local_mode & 1) && (door.line_active & 1); }

#endif
