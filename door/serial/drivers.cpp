// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/serial/drivers.h"

uint16_t start_fossil(int16_t port)
{
    (void)port;
    return 0;
}

uint16_t start_digi(int16_t port)
{
    (void)port;
    return 0;
}
