// The CPU as the kit sees it: the interrupt flag, the 256-entry vector table
// and the delivery of hardware interrupts.
//
//   enter()   every function of pc.h starts here: the clock's quantum, due
//             test actions and device work, a posted Ctrl-Break (INT 23h,
//             at the clock's next moment or once the PC has waited),
//             then every interrupt the 8259s let through while IF is set.
//             Delivery clears IF, runs the vector's handler with a scratch
//             register set and sets IF again, as INTA and IRET do.
//   iret      the handler of every vector nobody filled: it returns the
//             registers unchanged
#ifndef TOLVARIN_PC_HW_CPU_H
#define TOLVARIN_PC_HW_CPU_H

#include "pc/pc.h"

namespace pc::cpu {

void reset();
void enter();
// An entry's clock, device work and hardware interrupts without a posted
// Ctrl-Break: while a program started from DOS runs, the break is its own
// business and reaches the door when the program has ended.
void run_hardware();
void iret(Registers& registers);
// A software INT (and a call passed on, as PUSHF and CALL FAR with
// interrupts already off in a handler): the handler runs with IF clear and
// the caller's flag comes back with the IRET.
void call_as_interrupt(InterruptHandler handler, Registers& registers);
// The buffer a far address names: the PC has one memory, the host's, so a
// far address is a host address. Reading memory is no entry.
inline void* host_address(FarPointer at) { return reinterpret_cast<void*>(at.address); }
bool interrupt_flag();
// The handler a vector leads to now; a look at the table, no entry.
InterruptHandler handler_of(uint8_t vector);
// `changed` hears every handler set on `vector` from now on (the BIOS
// learns when a door takes the timer tick). More than max_vector_watches on
// one PC is a fault in its wiring and aborts.
constexpr unsigned max_vector_watches = 4;
void watch_vector(uint8_t vector, void (*changed)(InterruptHandler handler));
// A hardware interrupt's handler is running (perhaps with another's below it).
bool serving_hardware_interrupt();
void set_interrupt_flag(bool enabled);
// Ctrl-Break from the host; safe to call from a signal handler.
void post_ctrl_break();
// Entries into the PC and interrupts delivered on each vector since boot.
uint64_t entries();
uint64_t deliveries(uint8_t vector);

// BIOS and DOS handlers run with interrupts enabled, as the real ones do with
// STI; the caller's flag comes back when they return.
class InterruptsEnabled {
public:
    InterruptsEnabled() : saved_(interrupt_flag()) { set_interrupt_flag(true); }
    ~InterruptsEnabled() { set_interrupt_flag(saved_); }
    InterruptsEnabled(const InterruptsEnabled&) = delete;
    InterruptsEnabled& operator=(const InterruptsEnabled&) = delete;

private:
    bool saved_;
};

}  // namespace pc::cpu

#endif
