#include "app/tolvar.h"

// Start-up comes with the door spine; until then the program only boots.
int tolvar_main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}

void program_exit_handler()
{
}
