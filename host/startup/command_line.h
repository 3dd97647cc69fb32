// The program's own options, given before the drop file. Each is a TOLVAR_*
// setting by another name, for BBSes that template only the command line:
//   --com1=LINE ... --com4=LINE   TOLVAR_COM1 ... TOLVAR_COM4
//   --fossil, --digi              TOLVAR_FOSSIL=1, TOLVAR_DIGI=1
//   --drive-X=DIR                 TOLVAR_DRIVE_X
//   --screen=tty|line|none        TOLVAR_SCREEN
//   --log=FILE                    TOLVAR_LOG
//   --door32-line=OPTIONS         TOLVAR_DOOR32_LINE
//   --sysop-socket=PATH           TOLVAR_SYSOP_SOCKET
// --attach=PATH runs no door: it attaches this terminal to the sysop socket
// of one that runs (host/attach/attach_client.h).
// and --help (or -h), --version, and --check for a door that checks its
// folder. "--" ends the options. Everything after them is the door's own
// command line, handed on exactly as it stands.
#ifndef TOLVARIN_HOST_STARTUP_COMMAND_LINE_H
#define TOLVARIN_HOST_STARTUP_COMMAND_LINE_H

#include <string>
#include <utility>
#include <vector>

namespace host {

struct Setting {
    std::string variable;   // TOLVAR_COM1
    std::string value;
    std::string option;     // as the sysop wrote its name: --com1
};

struct CommandLine {
    enum Action { RUN_DOOR, SHOW_HELP, SHOW_VERSION, CHECK_FOLDER, ATTACH, WRONG_CALL } action = RUN_DOOR;
    std::string error;               // why the call is wrong
    std::string attach_path;         // ATTACH: the sysop socket, a folder or a pattern
    std::vector<Setting> settings;
    std::vector<char*> door_argv;   // the program name and the door's arguments, then nullptr

    int door_argc() const { return static_cast<int>(door_argv.size()) - 1; }
};

CommandLine parse_command_line(int argc, char** argv);

// The options' settings go into the environment over whatever the BBS set
// there, so that the PC, the door's DOS environment and the sysop's shell
// all see the one value that wins.
void apply_settings(const CommandLine& command_line);

// How the sysop set `variable`, for a message about its value: the option's
// name ("--com1") when the command line gave it, else the variable's own.
std::string setting_name(const std::string& variable);

// What --help prints: the call, the door's own description (what it is,
// its files, its exit statuses), then the options and variables of the PC
// every door shares. `command` is the name the program was started by,
// `arguments` the door's own after the options.
std::string help_text(const std::string& command, const char* arguments, const char* description);
// The short hint after a wrong option.
std::string usage_hint(const std::string& command, const char* arguments);

}  // namespace host

#endif
