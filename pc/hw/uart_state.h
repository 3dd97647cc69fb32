// What a UART's registers show, in one record, with the few changes of it
// that its register model (uart_chip.cpp) and its pacing (uart_paced.cpp,
// uart_unpaced.cpp) both make. Times are the pacing's own and live there.
#ifndef TOLVARIN_PC_HW_UART_STATE_H
#define TOLVARIN_PC_HW_UART_STATE_H

#include <cstddef>
#include <cstdint>

#include "pc/hw/byte_fifo.h"
#include "pc/hw/uart_registers.h"

namespace pc {

struct UartState {
    ByteFifo rx_fifo;              // holds 1 byte (the RBR) unless FIFOs are on
    ByteFifo tx_fifo;              // holds 1 byte (the THR) unless FIFOs are on
    bool shifting = false;         // the transmit shift register holds tsr_byte
    uint8_t tsr_byte = 0;
    uint8_t ier = 0, fcr = 0, lcr = 0x03, mcr = 0, scratch = 0;
    uint8_t lsr_errors = 0;        // overrun, parity, framing, break (bits 1-4)
    uint8_t msr_inputs = 0;        // CTS, DSR, RI, DCD as bits 4-7
    uint8_t msr_deltas = 0;        // bits 0-3
    uint16_t divisor = 1;
    bool thre_pending = false;     // the transmit-empty interrupt is latched
    // PC16550D: with the FIFO on, the transmitter FIFO empty indication is
    // delayed one character time minus the last stop bit whenever THRE = 1
    // and there have not been at least two bytes at the same time in the
    // transmit FIFO since the last THRE = 1; the first one after FCR bit 0
    // changes is immediate.
    bool tx_held_two = false;
    bool thre_delayed = false;
    bool line_refused = false;     // the line took nothing at the last offer
    bool timeout_pending = false;
    uint8_t iir = uart::IIR_NONE;

    bool fifo_on() const { return fcr & 0x01; }
    size_t fifo_depth() const { return fifo_on() ? 16 : 1; }
    bool loopback() const { return mcr & uart::MCR_LOOP; }

    // A character arrives in the receiver: with no room it overruns, and
    // without a FIFO the RBR holds the newer one.
    void receive(uint8_t byte)
    {
        if (rx_fifo.size() < fifo_depth()) {
            rx_fifo.push_back(byte);
        } else {
            lsr_errors |= uart::LSR_OVERRUN;
            if (!fifo_on()) rx_fifo.back() = byte;
        }
        timeout_pending = false;
    }
    // In loopback the shift register's character goes to the receiver.
    void loop_back()
    {
        if (rx_fifo.size() < fifo_depth()) rx_fifo.push_back(tsr_byte);
        else lsr_errors |= uart::LSR_OVERRUN;
        timeout_pending = false;
        shifting = false;
    }
    // The shift register takes the next character, if it is free and there
    // is one; whether it took one.
    bool load_shift_register()
    {
        if (shifting || tx_fifo.empty()) return false;
        tsr_byte = tx_fifo.front();
        tx_fifo.pop_front();
        shifting = true;
        return true;
    }
    // The holding register or FIFO ran empty: whether the transmit-empty
    // interrupt is held back (see tx_held_two); if not, it is pending now.
    bool holds_transmit_empty()
    {
        bool hold = fifo_on() && !tx_held_two;
        if (hold) thre_delayed = true;
        else thre_pending = true;
        tx_held_two = false;
        return hold;
    }
};

}  // namespace pc

#endif
