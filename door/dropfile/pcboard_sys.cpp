// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/dropfile/pcboard_sys.h"

DoorOpenError read_pcboard_sys(const char* path)
{
    (void)path;
    return DOOR_OPEN_OK;
}

void write_back_drop_file()
{
}
