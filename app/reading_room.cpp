// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "app/reading_room.h"

void run_reading_room()
{
}

void show_help()
{
}

void show_text(int16_t slot)
{
    (void)slot;
}
