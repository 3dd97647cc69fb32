// The host form of every door built on the kit: read the PC's options, boot
// the PC from the environment, run the door's main, then its exit routines,
// and end with its status. The door itself provides door_main and its texts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "door/session/door_program.h"
#include "door/session/door_session.h"
#include "door/session/session_log.h"
#include "host/attach/attach_client.h"
#include "host/attach/attach_server.h"
#include "host/startup/command_line.h"
#include "host/startup/config.h"
#include "host/startup/door32_line.h"
#include "host/startup/drop_file_probe.h"
#include "host/lines/com_lines.h"
#include "host/lines/stream_line.h"
#include "host/memory_reserve.h"
#include "host/program_host.h"
#include "host/startup/program_name.h"
#include "host/sysop/screen_setting.h"
#include "host/startup/session_refusals.h"
#include "host/startup/start_call.h"
#include "host/signals.h"
#include "host/startup/startup_problems.h"
#include "pc/machine.h"

namespace {

// For the benchmarks and tests: what the PC and the host did, written where
// TOLVAR_COUNTS names.
void write_counts(const host::ProgramHost& program_host)
{
    const char* path = std::getenv("TOLVAR_COUNTS");
    if (path == nullptr || *path == '\0') return;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return;
    pc::Counts counts = pc::counts();
    std::fprintf(file, "entries %llu\nuart_interrupts %llu\nuart_bytes_sent %llu\nline_write_wakeups %llu\n",
                 static_cast<unsigned long long>(counts.entries), static_cast<unsigned long long>(counts.uart_interrupts),
                 static_cast<unsigned long long>(counts.uart_bytes_sent),
                 static_cast<unsigned long long>(program_host.line_write_wakeups()));
    std::fclose(file);
}

// An allocation failed: the reserve is back, and the door ends the session
// as on Ctrl-Break, closing in order on it.
void end_on_memory_failure()
{
    static const char message[] = ": out of memory: the session ends as on Ctrl-Break\n";
    const char* name = host::program_name();
    ssize_t ignored = ::write(2, name, std::strlen(name));
    ignored = ::write(2, message, sizeof message - 1);
    (void)ignored;
    pc::post_ctrl_break();
}

// --sysop-socket (TOLVAR_SYSOP_SOCKET): the socket an attached console
// comes in on, made before the lines open so that a sysop may attach as
// soon as the door runs; nullptr and `error` when it cannot be made, or
// nullptr alone when none is asked for.
std::unique_ptr<host::attach::AttachServer> open_sysop_socket(const host::DropFileProbe& drop_file, std::string& error)
{
    const char* pattern = std::getenv("TOLVAR_SYSOP_SOCKET");
    // A drop file the door cannot read ends it at once, with its own report.
    if (pattern == nullptr || *pattern == '\0' || !drop_file.read) return nullptr;
    std::string path = host::attach::socket_path_for_node(pattern, drop_file.node, error);
    if (!error.empty()) return nullptr;
    auto socket = std::make_unique<host::attach::SysopSocket>(path, error);
    if (!socket->is_open()) return nullptr;
    auto session = [] {
        std::string caller = door.caller_name;
        caller.erase(caller.find_last_not_of(' ') + 1);
        return host::attach::SessionNow{caller, door.minutes_left};
    };
    auto log = [](const std::string& text) { log_event(text.c_str()); };
    return std::make_unique<host::attach::AttachServer>(std::move(socket), drop_file.node, session, log);
}

}  // namespace

int main(int argc, char** argv)
{
    host::install_signal_handlers();
    host::hold_memory_reserve(end_on_memory_failure);
    host::CommandLine command_line = host::parse_command_line(argc, argv);
    // Messages and the usage name the program as it was started.
    std::string command = host::program_name();
    switch (command_line.action) {
    case host::CommandLine::SHOW_HELP:
        std::fputs(host::help_text(command, door_arguments, door_description).c_str(), stdout);
        return 0;
    case host::CommandLine::SHOW_VERSION:
        std::printf("%s\n", door_version != nullptr ? door_version : program_version);
        return 0;
    case host::CommandLine::CHECK_FOLDER:
        return host::check_folder(command, command_line);
    case host::CommandLine::ATTACH:
        return host::attach::run_attach(command, command_line.attach_path);
    case host::CommandLine::WRONG_CALL:
        return host::refuse_wrong_call(command, command_line);
    case host::CommandLine::RUN_DOOR:
        break;
    }
    host::ScreenSetting screen;
    if (!host::take_settings(command, command_line, screen)) return host::wrong_call_status;

    pc::Config config = host::config_from_environment();
    host::DropFileProbe drop_file;
    const char* port_option = command_line.door_argc() > 3 ? command_line.door_argv[3] : nullptr;
    if (command_line.door_argc() >= 2) drop_file = host::probe_drop_file(command_line.door_argv[1], port_option, config);
    // Without the catalogue argument the door's usage says what is wrong.
    bool door_call_complete = command_line.door_argc() >= 3;
    if (host::Refusal refusal = host::refuse_port(drop_file, port_option); door_call_complete && refusal.status != 0)
        return host::refuse_start(command, refusal.reason, refusal.status);
    std::string socket_error;
    std::unique_ptr<host::attach::AttachServer> attach_server = open_sysop_socket(drop_file, socket_error);
    if (!socket_error.empty()) return host::refuse_start(command, socket_error, host::wrong_call_status);
    host::ComLines lines = host::open_com_lines(config, drop_file.local);
    // A caller on a line of a local session is told why nothing follows in
    // the door's words, so only once the door opens (it sets its texts
    // before), or at its end when it never does.
    auto turn_callers_away = [&lines] { host::turn_callers_away(lines, local_session_text); };
    if (host::ending_signal() != 0) {
        turn_callers_away();
        host::report_end_before_door();
        host::log_startup_failure("a signal came before the door opened");
        return host::ended_by_signal_status;
    }
    if (lines.error.empty() && command_line.door_argc() >= 2)
        lines.error = host::open_door32_line(command_line.door_argv[1], config);
    if (!lines.error.empty()) {
        turn_callers_away();
        return host::refuse_start(command, lines.error, host::line_not_opened_status);
    }
    if (host::Refusal refusal = host::refuse_local_session(drop_file, screen); door_call_complete && refusal.status != 0) {
        turn_callers_away();
        return host::refuse_start(command, refusal.reason, refusal.status);
    }
    auto program_host = std::make_shared<host::ProgramHost>(host::sysop_side(screen));
    config.host = program_host;
    program_host->when_door_opens(turn_callers_away);
    if (attach_server) program_host->serve_attached_consoles(std::move(attach_server));
    bool caller_line = false;
    for (const pc::ComPortConfig& port : config.com) {
        if (port.line) program_host->watch_line(port.line);
        caller_line |= dynamic_cast<host::StreamLine*>(port.line.get()) != nullptr;
    }
    pc::boot(config);
    host::signals_reach_the_pc(caller_line);
    int status = door_main(command_line.door_argc(), command_line.door_argv.data());
    turn_callers_away();
    pc::run_exit_routines();
    program_host->flush();
    if (status != 0) {
        program_host->repeat_report_on_stderr();
        // A file the door could not open once it ran is no start-up failure.
        host::FailedStart failed;
        failed.wrong_call = status == host::wrong_call_status;
        failed.port_not_found = program_host->port_not_found_option();
        failed.driver_missing = program_host->driver_missing_option();
        failed.missing_driver = program_host->missing_driver();
        if (!program_host->door_has_opened()) failed.failed_open = pc::last_failed_open();
        // Nothing else stopped the door before it took its drop file: then
        // the drop file's path or contents did, as the probe found them.
        if (command_line.door_argc() >= 2 && !program_host->door_has_opened() && !failed.wrong_call &&
            failed.port_not_found.empty() && failed.driver_missing.empty() && failed.failed_open.path.empty()) {
            failed.drop_file = command_line.door_argv[1];
            failed.drop_file_path_too_long = drop_file.path_too_long;
            failed.drop_file_error = drop_file.read_error;
        }
        std::vector<std::string> arguments(command_line.door_argv.begin() + 1, command_line.door_argv.end() - 1);
        program_host->tell_sysop(host::explain_failed_start(command, failed, arguments, door_arguments));
        for (const std::string& problem : host::failed_start_problems(failed, arguments, door_arguments))
            host::log_startup_failure(problem);
    }
    write_counts(*program_host);
    return status;
}
