// The program's host form: boot the PC from the environment, run the door,
// then its exit routines, and end with its status.
#include "app/tolvar.h"
#include "pc/machine.h"

int main(int argc, char** argv)
{
    pc::Config config;
    pc::boot(config);
    int status = tolvar_main(argc, argv);
    pc::run_exit_routines();
    return status;
}
