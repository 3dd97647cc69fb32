#include "host/startup/command_line.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/startup/set_environment.h"
#include "host/sysop/screen_setting.h"

namespace host {
namespace {

// "--name=VALUE": the value, when `argument` is that option with one.
bool value_of(const std::string& argument, const std::string& name, std::string& value)
{
    std::string prefix = "--" + name + "=";
    if (argument.rfind(prefix, 0) != 0) return false;
    value = argument.substr(prefix.size());
    return true;
}

// The options that take a value, by the name before their "=" and what the
// value is, for the sysop who left out "=VALUE".
std::string value_wanted(const std::string& argument)
{
    static const std::pair<const char*, const char*> options[] = {
        {"--com1", "LINE"}, {"--com2", "LINE"}, {"--com3", "LINE"}, {"--com4", "LINE"},
        {"--log", "FILE"}, {"--door32-line", "OPTIONS"}, {"--screen", "tty|none"},
        {"--sysop-socket", "PATH"}, {"--attach", "PATH"},
    };
    for (const auto& [name, value] : options) {
        if (argument == name) return value;
    }
    if (argument.size() == 9 && argument.rfind("--drive-", 0) == 0 &&
        std::isalpha(static_cast<unsigned char>(argument[8])))
        return "DIR";
    return "";
}

// Which settings came from options, for setting_name.
std::map<std::string, std::string>& option_names()
{
    static std::map<std::string, std::string> names;
    return names;
}

// One option into `command_line`; false when it is none of ours.
bool take_option(const std::string& argument, CommandLine& command_line)
{
    std::string value;
    auto set = [&](const std::string& variable, const std::string& setting) {
        std::string option = argument.substr(0, argument.find('='));
        if (setting.empty()) command_line.error = argument + " needs a value";
        command_line.settings.push_back({variable, setting, option});
        return true;
    };
    if (std::string wanted = value_wanted(argument); !wanted.empty()) {
        command_line.error = argument + " needs a value: " + argument + "=" + wanted;
        return true;
    }
    if (argument == "--help") command_line.action = CommandLine::SHOW_HELP;
    else if (argument == "--version") command_line.action = CommandLine::SHOW_VERSION;
    else if (argument == "--check") command_line.action = CommandLine::CHECK_FOLDER;
    else if (argument == "--fossil") return set("TOLVAR_FOSSIL", "1");
    else if (argument == "--digi") return set("TOLVAR_DIGI", "1");
    else if (value_of(argument, "log", value)) return set("TOLVAR_LOG", value);
    else if (value_of(argument, "door32-line", value)) return set("TOLVAR_DOOR32_LINE", value);
    else if (value_of(argument, "sysop-socket", value)) return set("TOLVAR_SYSOP_SOCKET", value);
    else if (value_of(argument, "attach", value)) {
        if (value.empty()) command_line.error = argument + " needs a value";
        command_line.action = CommandLine::ATTACH;
        command_line.attach_path = value;
    }
    else if (value_of(argument, "screen", value)) {
        ScreenSetting setting;
        if (!value.empty() && !parse_screen_setting(value.c_str(), setting))
            command_line.error = screen_setting_hint(argument);
        return set("TOLVAR_SCREEN", value);
    } else if (argument.size() >= 7 && argument.rfind("--com", 0) == 0 && argument[5] >= '1' &&
               argument[5] <= '4' && argument[6] == '=') {
        return set(std::string("TOLVAR_COM") + argument[5], argument.substr(7));
    } else if (argument.size() >= 10 && argument.rfind("--drive-", 0) == 0 &&
               std::isalpha(static_cast<unsigned char>(argument[8])) && argument[9] == '=') {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(argument[8])));
        return set(std::string("TOLVAR_DRIVE_") + letter, argument.substr(10));
    } else {
        return false;
    }
    return true;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv)
{
    CommandLine command_line;
    command_line.door_argv.push_back(argv[0]);
    int at = 1;
    for (; at < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) {
        std::string argument = argv[at];
        if (argument == "--") {
            ++at;
            break;
        }
        if (!take_option(argument, command_line)) command_line.error = "unknown option " + argument;
        if (!command_line.error.empty()) {
            command_line.action = CommandLine::WRONG_CALL;
            return command_line;
        }
    }
    // The short form every program answers, alone after the options; no
    // drop file is called "-h".
    if (at == argc - 1 && std::strcmp(argv[at], "-h") == 0) {
        command_line.action = CommandLine::SHOW_HELP;
        return command_line;
    }
    for (; at < argc; ++at) command_line.door_argv.push_back(argv[at]);
    command_line.door_argv.push_back(nullptr);
    return command_line;
}

void apply_settings(const CommandLine& command_line)
{
    for (const Setting& setting : command_line.settings) {
        set_environment(setting.variable, setting.value);
        option_names()[setting.variable] = setting.option;
    }
}

std::string setting_name(const std::string& variable)
{
    auto found = option_names().find(variable);
    return found != option_names().end() ? found->second : variable;
}

std::string usage_hint(const std::string& command, const char* arguments)
{
    return "usage: " + command + " [OPTION...] " + arguments + "\n       " + command +
           " --help lists the options\n";
}

std::string help_text(const std::string& command, const char* arguments, const char* description)
{
    return "usage: " + command + " [OPTION...] " + arguments + "\n"
           "       " + command + " --attach=PATH\n"
           "\n" + description +
           "\n"
           "Options (before the drop file; each wins over its environment variable):\n"
           "  --com1=LINE ... --com4=LINE  the caller's line behind COMn    TOLVAR_COM1 ... TOLVAR_COM4\n"
           "  --fossil                     a FOSSIL driver on INT 14h        TOLVAR_FOSSIL=1\n"
           "  --digi                       a DigiBoard driver on INT 14h     TOLVAR_DIGI=1\n"
           "  --drive-X=DIR                DOS drive X: is the folder DIR    TOLVAR_DRIVE_X\n"
           "  --screen=tty|line|none       the sysop's console while the     TOLVAR_SCREEN\n"
           "                               door is open: tty the screen on the terminal,\n"
           "                               line the whole session as text on standard\n"
           "                               output, none nothing at all (unset: the screen\n"
           "                               when standard input and output are a terminal\n"
           "                               with the door in its foreground, else nothing)\n"
           "  --log=FILE                   append the session log to FILE    TOLVAR_LOG\n"
           "  --door32-line=OPTIONS        line options for a DOOR32.SYS's   TOLVAR_DOOR32_LINE\n"
           "                               line (charset=utf8,speed=9600)\n"
           "  --sysop-socket=PATH          the sysop's console on a socket   TOLVAR_SYSOP_SOCKET\n"
           "                               at PATH while the door runs, for --attach (%n:\n"
           "                               the node from the drop file); the door's user\n"
           "                               and root alone may attach, and PATH's folder\n"
           "                               must be writable by the door's user alone\n"
           "  --attach=PATH                runs no door: this terminal becomes the sysop's\n"
           "                               console of the door listening at PATH (F12\n"
           "                               detaches, F11 hands the keyboard on); with PATH\n"
           "                               a folder or a pattern (* ? [) it lists the nodes\n"
           "                               there that can be attached\n"
           "  --help (-h), --version       this text; the program's version\n"
           "  --                           ends the options\n"
           "\n"
           "LINE: listen:[ADDRESS:]PORT (loopback unless an address is given),\n"
           "  connect:HOST:PORT, fd:N (a descriptor the BBS hands over; handle:N, a\n"
           "  socket's handle, on Windows), stdio, serial:DEVICE; then options after\n"
           "  commas: telnet or raw (telnet for listen, connect and fd:N on a TCP\n"
           "  socket, raw otherwise), speed=N or\n"
           "  speed=max (unpaced, the default but for serial:), uart=16550a|16450|8250,\n"
           "  charset=cp437|utf8 (utf8: the caller's terminal is UTF-8; sockets, stdio).\n"
           "COMSPEC, else SHELL: the command interpreter of the sysop's shell (F5).\n"
           "A DOOR32.SYS of comm type 2 (telnet) or 1 (serial) puts the descriptor on\n"
           "its line 2 behind COM1 unless --com1 or TOLVAR_COM1 name one; the\n"
           "options of --door32-line are those after a LINE's commas. A drop file\n"
           "that makes the session local (COM0, Local) takes no caller on a listening\n"
           "line and tells one already on a line that the door is not for them.\n"
           "A remote drop file needs a line behind the COM port it names or that\n"
           "its port option drives (else exit status 6; 7 for a port outside\n"
           "COM1 to COM4), a local session a sysop terminal (8 when standard input\n"
           "is /dev/null and output no terminal).\n"
           "\n"
           "Files: the drop file and the files the door names are host paths,\n"
           "absolute or relative to the current directory, matched in any case (the\n"
           "DOS drive C: is the host's root unless TOLVAR_DRIVE_C says otherwise).\n";
}

}  // namespace host
