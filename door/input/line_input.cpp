// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/input/line_input.h"

void input_line(char* buffer, uint16_t maximum)
{
    (void)buffer;
    (void)maximum;
}

void read_command_line()
{
}

void read_command_line_erased(int16_t extra)
{
    (void)extra;
}

uint16_t next_stacked_command()
{
    return 0;
}
