// DTR, CTS, DSR and DCD; the bounded drain wait; modem commands; the off-hook
// after carrier loss; the carrier watch run from the timer tick.
#ifndef TOLVARIN_DOOR_SERIAL_MODEM_CONTROL_H
#define TOLVARIN_DOOR_SERIAL_MODEM_CONTROL_H

#include <stdint.h>
#include "door/session/door_session.h"

void raise_dtr();
void lower_dtr();
uint16_t carrier_present();
LineStatus line_status();
uint16_t drain_transmitter();
void send_modem_command(const char* text);
void hang_up_off_hook();
// One timer tick's step; returns 1 when it declared the carrier lost.
uint16_t carrier_watch();

#endif
