// Placeholder bodies: the UART model comes with the serial work.
#include "pc/uart.h"

namespace pc {

void install_uarts(const Config& config) { (void)config; }

}  // namespace pc
