// The program's host form: read its own options, boot the PC from the
// environment, run the door, then its exit routines, and end with its status.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/tolvar.h"
#include "host/command_line.h"
#include "host/config.h"
#include "host/door32_line.h"
#include "host/lines/com_lines.h"
#include "host/program_host.h"
#include "host/signals.h"
#include "pc/machine.h"

namespace {

// For the benchmarks: what the PC did, written where TOLVAR_COUNTS names.
void write_counts()
{
    const char* path = std::getenv("TOLVAR_COUNTS");
    if (path == nullptr || *path == '\0') return;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return;
    pc::Counts counts = pc::counts();
    std::fprintf(file, "entries %llu\nuart_interrupts %llu\nuart_bytes_sent %llu\n",
                 static_cast<unsigned long long>(counts.entries), static_cast<unsigned long long>(counts.uart_interrupts),
                 static_cast<unsigned long long>(counts.uart_bytes_sent));
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv)
{
    host::install_signal_handlers();
    host::CommandLine command_line = host::parse_command_line(argc, argv);
    switch (command_line.action) {
    case host::CommandLine::SHOW_HELP:
        std::fputs(host::help_text().c_str(), stdout);
        return 0;
    case host::CommandLine::SHOW_VERSION:
        std::printf("%s\n", program_version);
        return 0;
    case host::CommandLine::WRONG_CALL:
        std::fprintf(stderr, "tolvar: %s\n%s", command_line.error.c_str(), host::usage_hint().c_str());
        return EXIT_WRONG_CALL;
    case host::CommandLine::RUN_DOOR:
        break;
    }
    host::apply_settings(command_line);

    pc::Config config = host::config_from_environment();
    host::ComLines lines = host::open_com_lines(config);
    if (host::ending_signal() != 0) {
        host::report_end_before_door();
        return host::ended_by_signal_status;
    }
    if (lines.error.empty() && command_line.door_argc() >= 2)
        lines.error = host::open_door32_line(command_line.door_argv[1], config);
    if (!lines.error.empty()) {
        std::fprintf(stderr, "tolvar: %s\n", lines.error.c_str());
        return EXIT_LINE_NOT_OPENED;
    }
    auto program_host = std::make_shared<host::ProgramHost>(host::sysop_side());
    config.host = program_host;
    for (const pc::ComPortConfig& port : config.com) {
        if (port.line) program_host->watch_line(port.line);
    }
    pc::boot(config);
    host::signals_reach_the_pc();
    int status = tolvar_main(command_line.door_argc(), command_line.door_argv.data());
    pc::run_exit_routines();
    program_host->flush();
    if (status != EXIT_SESSION_RAN) program_host->repeat_report_on_stderr();
    write_counts();
    return status;
}
