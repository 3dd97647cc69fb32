// Placeholder bodies: the INT 14h drivers come with the start-up work.
#include "pc/int14.h"

namespace pc {

void install_int14_drivers(const Config& config) { (void)config; }

}  // namespace pc
