// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/serial/modem_control.h"

void raise_dtr()
{
}

void lower_dtr()
{
}

uint16_t carrier_present()
{
    return 0;
}

LineStatus line_status()
{
    return CLEAR_TO_SEND;
}

uint16_t drain_transmitter()
{
    return 0;
}

void send_modem_command(const char* text)
{
    (void)text;
}

void hang_up_off_hook()
{
}

uint16_t carrier_watch()
{
    return 0;
}
