// Interrupts off for the guard's lifetime, then back as they were: the same
// code runs on the main line (flag set) and inside the handlers (flag clear),
// so a section never switches interrupts on inside a handler.
#ifndef TOLVARIN_DOOR_COMMON_INTERRUPTS_OFF_H
#define TOLVARIN_DOOR_COMMON_INTERRUPTS_OFF_H

#include "pc/pc.h"

class InterruptsOff {
public:
    InterruptsOff() : were_on_(interrupts_enabled()) { disable_interrupts(); }
    ~InterruptsOff() { if (were_on_) enable_interrupts(); }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;

private:
    bool were_on_;
};

#endif
