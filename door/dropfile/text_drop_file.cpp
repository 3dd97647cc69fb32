// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/dropfile/text_drop_file.h"

DoorOpenError read_text_drop_file(const char* path)
{
    (void)path;
    return DOOR_OPEN_OK;
}
