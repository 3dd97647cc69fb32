// The INT 14h serial drivers (FOSSIL, DigiBoard), each present only when the
// configuration asks for it.
#ifndef TOLVARIN_PC_INT14_H
#define TOLVARIN_PC_INT14_H

#include "pc/machine.h"

namespace pc {

void install_int14_drivers(const Config& config);

}  // namespace pc

#endif
