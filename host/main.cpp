// The program's host form: boot the PC from the environment, run the door,
// then its exit routines, and end with its status.
#include <cstdio>
#include <memory>

#include "app/tolvar.h"
#include "host/config.h"
#include "host/lines/com_lines.h"
#include "host/program_host.h"
#include "pc/machine.h"

int main(int argc, char** argv)
{
    pc::Config config = host::config_from_environment();
    host::ComLines lines = host::open_com_lines(config);
    if (!lines.error.empty()) {
        std::fprintf(stderr, "tolvar: %s\n", lines.error.c_str());
        return 2;
    }
    // With the caller on standard output the sysop's messages go to standard error.
    auto program_host = std::make_shared<host::ProgramHost>(lines.caller_on_stdio ? 2 : 1);
    config.host = program_host;
    for (const pc::ComPortConfig& port : config.com) {
        if (port.line) program_host->watch_line(port.line);
    }
    host::install_signal_handlers();
    pc::boot(config);
    int status = tolvar_main(argc, argv);
    pc::run_exit_routines();
    program_host->flush();
    return status;
}
