// --screen and TOLVAR_SCREEN: what the sysop's console is while the door is
// open. The option and the variable are read by the same rule, so a value
// that one refuses the other refuses too.
//   tty   the sysop screen on the terminal
//   line  the console line by line on standard output, the whole session
//   none  nothing at all: no screen, no output, no keys
//   unset the screen when there is a terminal that is not a caller's and
//         the door is in its foreground; nothing otherwise
#ifndef TOLVARIN_HOST_SYSOP_SCREEN_SETTING_H
#define TOLVARIN_HOST_SYSOP_SCREEN_SETTING_H

#include <string>

namespace host {

enum class ScreenSetting { automatic, tty, line, none };

// One of the names above; nullptr or empty is automatic. False for anything else.
bool parse_screen_setting(const char* text, ScreenSetting& setting);
// What to say about a value that is none of them.
std::string screen_setting_hint(const std::string& given);
// TOLVAR_SCREEN as the environment holds it (after the options went in).
bool screen_setting_from_environment(ScreenSetting& setting);

}  // namespace host

#endif
