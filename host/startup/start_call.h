// The host's part of a start, the same in every program's main(): the calls
// that end before the door runs, and the settings it is held to first.
#ifndef TOLVARIN_HOST_STARTUP_START_CALL_H
#define TOLVARIN_HOST_STARTUP_START_CALL_H

#include <string>

#include "host/startup/command_line.h"
#include "host/sysop/screen_setting.h"

namespace host {

// The statuses the host itself ends with, before the door runs.
constexpr int wrong_call_status = 1;
constexpr int line_not_opened_status = 2;

// A start the host refuses: the reason on standard error, where the BBS
// logs it, and in the session log, for BBSes that throw that away.
int refuse_start(const std::string& command, const std::string& reason, int status);
// A wrong call: the mistake and the usage hint on standard error, and in the
// log when a --log came before the mistake.
int refuse_wrong_call(const std::string& command, const CommandLine& command_line);
// --check: the door's own check of its folder, on a PC with the drives and
// environment the door would have but no line, so that it opens its files
// as the door does.
int check_folder(const std::string& command, const CommandLine& command_line);
// Applies the options' settings and reads the screen setting, holding the
// variable the BBS set to the option's rule; false (said and logged) when it
// breaks it. A session log that cannot be written is said, and the door runs.
bool take_settings(const std::string& command, const CommandLine& command_line, ScreenSetting& screen);

}  // namespace host

#endif
