// Start-up of the FOSSIL and DigiBoard drivers reached through INT 14h.
#ifndef TOLVARIN_DOOR_SERIAL_DRIVERS_H
#define TOLVARIN_DOOR_SERIAL_DRIVERS_H

#include <stdint.h>

// 1 when the driver answered and the line is on, 0 when it is missing.
uint16_t start_fossil(int16_t port);
uint16_t start_digi(int16_t port);

#endif
