// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/output/file_display.h"

int16_t show_file(const char* path)
{
    (void)path;
    return 0;
}

MoreChoice more_prompt()
{
    return CONTINUE;
}

void ctrl_k_watch_on()
{
}

void ctrl_k_watch_off()
{
}

uint16_t check_ctrl_k()
{
    return 0;
}
