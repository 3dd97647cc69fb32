// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/session/open_door.h"

DoorOpenError open_door(char* drop_file_path, const char* option_text)
{
    (void)drop_file_path;
    (void)option_text;
    return DOOR_OPEN_OK;
}

DoorOpenError apply_port_option(const char* option_text)
{
    (void)option_text;
    return DOOR_OPEN_OK;
}
