// The Host the booted PC is wired to (a silent default when none was given).
#ifndef TOLVARIN_PC_HOST_LINK_H
#define TOLVARIN_PC_HOST_LINK_H

#include "pc/config.h"

namespace pc {

Host& host();
void set_host(std::shared_ptr<Host> host);

}  // namespace pc

#endif
