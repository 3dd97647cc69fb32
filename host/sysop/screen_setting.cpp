/*
 * Matches the setting's words exactly, case included, whether they come from a caller or the
 * environment, and words the hint for a refused one.
 */
#include "host/sysop/screen_setting.h"

#include <cstdlib>
#include <cstring>

namespace host {

bool parse_screen_setting(const char* text, ScreenSetting& setting)
{
    // A refused text leaves the caller's setting as it was. An unset variable arrives as nullptr
    // and so means automatic.
    if (text == nullptr || *text == '\0') setting = ScreenSetting::automatic;
    else if (std::strcmp(text, "tty") == 0) setting = ScreenSetting::tty;
    else if (std::strcmp(text, "line") == 0) setting = ScreenSetting::line;
    else if (std::strcmp(text, "none") == 0) setting = ScreenSetting::none;
    else return false;
    return true;
}

std::string screen_setting_hint(const std::string& given)
{
    return given + ": the screen is tty, line or none";
}

bool screen_setting_from_environment(ScreenSetting& setting)
{
    return parse_screen_setting(std::getenv("TOLVAR_SCREEN"), setting);
}

}  // namespace host
