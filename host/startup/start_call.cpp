/*
 * Carries out the host's steps before the door runs: refusing a start, checking the folder and
 * taking the settings. Options reach the rest of the host through the environment, so
 * apply_settings has to run before anything that reads the configuration, the screen setting or
 * the log path. Failures go to standard error first and then to the session log.
 */
#include "host/startup/start_call.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "door/session/door_program.h"
#include "host/startup/config.h"
#include "pc/machine.h"

namespace host {

int refuse_start(const std::string& command, const std::string& reason, int status)
{
    std::fprintf(stderr, "%s: %s\n", command.c_str(), reason.c_str());
    // Finds the log through TOLVAR_LOG, so a --log counts here only if the settings were applied
    // earlier.
    log_startup_failure(reason);
    return status;
}

int refuse_wrong_call(const std::string& command, const CommandLine& command_line)
{
    std::fprintf(stderr, "%s: %s\n%s", command.c_str(), command_line.error.c_str(),
                 usage_hint(command, door_arguments).c_str());
    apply_settings(command_line);   // a --log before the mistake still logs it
    log_startup_failure(command_line.error);
    return wrong_call_status;
}

int check_folder(const std::string& command, const CommandLine& command_line)
{
    if (door_check == nullptr) {
        std::fprintf(stderr, "%s: this door has no --check\n", command.c_str());
        return wrong_call_status;
    }
    // Comes before the boot, since config_from_environment sees only the environment.
    apply_settings(command_line);
    pc::boot(config_from_environment());
    // Copies the pointers, not the strings, because command_line is const; door_argc leaves out
    // the closing nullptr.
    std::vector<char*> argv = command_line.door_argv;
    return door_check(command_line.door_argc(), argv.data());
}

bool take_settings(const std::string& command, const CommandLine& command_line, ScreenSetting& screen)
{
    apply_settings(command_line);
    if (!screen_setting_from_environment(screen)) {
        std::string given = std::string("TOLVAR_SCREEN=") + std::getenv("TOLVAR_SCREEN");
        std::fprintf(stderr, "%s: %s\n%s", command.c_str(), screen_setting_hint(given).c_str(),
                     usage_hint(command, door_arguments).c_str());
        log_startup_failure(screen_setting_hint(given));
        return false;
    }
    if (std::string problem = session_log_problem(); !problem.empty())
        std::fprintf(stderr, "%s: %s\n", command.c_str(), problem.c_str());
    return true;
}

}  // namespace host
