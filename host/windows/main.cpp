// main() of the Windows program: the same start-up as on Linux (the command
// line, the settings, the drop file's probe, the refusals, the lines, the
// reports of a failed start) on a host of Windows' own, with the sysop's
// side in the console.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "door/session/door_program.h"
#include "door/session/door_session.h"
#include "host/lines/com_lines.h"
#include "host/lines/stream_line.h"
#include "host/memory_reserve.h"
#include "host/signals.h"
#include "host/startup/command_line.h"
#include "host/startup/config.h"
#include "host/startup/door32_line.h"
#include "host/startup/drop_file_probe.h"
#include "host/startup/program_name.h"
#include "host/startup/session_refusals.h"
#include "host/startup/start_call.h"
#include "host/startup/startup_problems.h"
#include "host/sysop/screen_setting.h"
#include "host/sysop/sysop_descriptors.h"
#include "host/windows/control_events.h"
#include "host/windows/windows_host.h"
#include "pc/machine.h"

namespace {

// main hands this to hold_memory_reserve. It writes a static text and the program's name straight
// to descriptor 2, building no string, since there may be no memory left to build one in.
void end_on_memory_failure()
{
    static const char message[] = ": out of memory: the session ends as on Ctrl-Break\n";
    const char* name = host::program_name();
    _write(2, name, static_cast<unsigned>(std::strlen(name)));
    // One byte less than the array, which counts the closing zero.
    _write(2, message, sizeof message - 1);
    pc::post_ctrl_break();
}

// What the sysop's side writes goes out byte for byte, as on Linux: the
// C run-time would make every LF a CR LF on a file or pipe. A console shows
// the transcript's UTF-8 as it is (umlauts, box characters) once its code
// page is UTF-8's.
void binary_standard_streams()
{
    for (int descriptor : {0, 1, 2}) _setmode(descriptor, _O_BINARY);
    DWORD mode;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) || GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode))
        SetConsoleOutputCP(CP_UTF8);
}

// Line mode's place: standard output, or standard error when standard
// output carries the caller's line; nowhere when both reach the caller.
int console_descriptor()
{
    if (!host::reaches_a_caller(1)) return 1;
    return host::reaches_a_caller(2) ? -1 : 2;
}

}  // namespace

int main(int argc, char** argv)
{
    binary_standard_streams();
    // Before the lines are opened, because a listening line waits there for its caller and leaves
    // that wait early only when ending_signal() reports something.
    host::install_signal_handlers();
    host::hold_memory_reserve(end_on_memory_failure);
    host::CommandLine command_line = host::parse_command_line(argc, argv);
    std::string command = host::program_name();
    switch (command_line.action) {
    case host::CommandLine::SHOW_HELP:
        std::fputs(host::help_text(command, door_arguments, door_description).c_str(), stdout);
        return 0;
    case host::CommandLine::SHOW_VERSION:
        // A door without a version of its own has a null door_version, and the program's is
        // printed.
        std::printf("%s\n", door_version != nullptr ? door_version : program_version);
        return 0;
    case host::CommandLine::CHECK_FOLDER:
        return host::check_folder(command, command_line);
    case host::CommandLine::ATTACH:
        // The sysop socket is a Unix-domain socket of the Linux program's.
        std::fprintf(stderr, "%s: --attach is not in the Windows program\n", command.c_str());
        return host::wrong_call_status;
    case host::CommandLine::WRONG_CALL:
        return host::refuse_wrong_call(command, command_line);
    case host::CommandLine::RUN_DOOR:
        break;
    }
    host::ScreenSetting screen;
    if (!host::take_settings(command, command_line, screen)) return host::wrong_call_status;

    pc::Config config = host::config_from_environment();
    host::DropFileProbe drop_file;
    // Entry 1 is the drop file and entry 3 the port option. A count of 3 means entries 0 to 2, so
    // the option stays null.
    const char* port_option = command_line.door_argc() > 3 ? command_line.door_argv[3] : nullptr;
    if (command_line.door_argc() >= 2) drop_file = host::probe_drop_file(command_line.door_argv[1], port_option, config);
    bool door_call_complete = command_line.door_argc() >= 3;
    // The refusal counts only for a complete call. A shorter one goes on, so that door_main can
    // answer it.
    if (host::Refusal refusal = host::refuse_port(drop_file, port_option); door_call_complete && refusal.status != 0)
        return host::refuse_start(command, refusal.reason, refusal.status);
    // From here on a caller may be on a line, so each return below runs turn_callers_away first.
    host::ComLines lines = host::open_com_lines(config, drop_file.local);
    auto turn_callers_away = [&lines] { host::turn_callers_away(lines, local_session_text); };
    // Asked before lines.error, because a signal that ends the wait for a caller leaves an error
    // text too and would otherwise be reported as a line that did not open.
    if (host::ending_signal() != 0) {
        turn_callers_away();
        host::report_end_before_door();
        host::log_startup_failure("a signal came before the door opened");
        return host::ended_by_signal_status;
    }
    // Tried only when the lines before it opened, so an earlier error is not overwritten.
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
    // Made after the lines are opened: a line on standard input and output notes both descriptors
    // as the caller's, and console_descriptor asks about exactly that.
    auto program_host = std::make_shared<host::WindowsHost>(
        console_descriptor(), screen == host::ScreenSetting::line,
        screen == host::ScreenSetting::automatic || screen == host::ScreenSetting::tty);
    config.host = program_host;
    // The function holds `lines` by reference, so it may be called only while main runs. It is
    // called again after door_main, for a door that ended without opening, and so must bear a
    // second call.
    program_host->when_door_opens(turn_callers_away);
    bool caller_line = false;
    for (const pc::ComPortConfig& port : config.com) {
        if (port.line) program_host->watch_line(port.line);
        // A serial port's line is no StreamLine, and a port without a line gives a null pointer;
        // neither sets the flag.
        caller_line |= dynamic_cast<host::StreamLine*>(port.line.get()) != nullptr;
    }
    // The configuration has to be complete by now, with host and lines in place. Signals are let
    // through to the PC only once it has been booted.
    pc::boot(config);
    host::signals_reach_the_pc(caller_line);
    int status = door_main(command_line.door_argc(), command_line.door_argv.data());
    turn_callers_away();
    pc::run_exit_routines();
    // After the exit routines, so that whatever they still write goes out as well.
    program_host->flush();
    if (status != 0) {
        program_host->repeat_report_on_stderr();
        host::FailedStart failed;
        failed.wrong_call = status == host::wrong_call_status;
        failed.port_not_found = program_host->port_not_found_option();
        failed.driver_missing = program_host->driver_missing_option();
        failed.missing_driver = program_host->missing_driver();
        // Once the door has opened, a file it failed to open does not explain a failed start, so
        // it is left out.
        if (!program_host->door_has_opened()) failed.failed_open = pc::last_failed_open();
        // The drop file is named only when no other cause is known: the door did not open, the
        // call was right, no port or driver was missing and no failed open was recorded.
        if (command_line.door_argc() >= 2 && !program_host->door_has_opened() && !failed.wrong_call &&
            failed.port_not_found.empty() && failed.driver_missing.empty() && failed.failed_open.path.empty()) {
            failed.drop_file = command_line.door_argv[1];
            failed.drop_file_path_too_long = drop_file.path_too_long;
            failed.drop_file_error = drop_file.read_error;
        }
        // The first and last entries are left out, so door_argv must hold at least two here; with
        // one, the range would run backwards.
        std::vector<std::string> arguments(command_line.door_argv.begin() + 1, command_line.door_argv.end() - 1);
        program_host->tell_sysop(host::explain_failed_start(command, failed, arguments, door_arguments));
        for (const std::string& problem : host::failed_start_problems(failed, arguments, door_arguments))
            host::log_startup_failure(problem);
    }
    // Comes last because a close handler waits for it on another thread, and Windows ends the
    // program once that handler returns. Any earlier, the reports above could be cut off.
    host::note_program_ending();
    return status;
}
