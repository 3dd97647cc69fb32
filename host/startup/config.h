// The PC's configuration from the process environment (TOLVAR_* names, see
// the README). Each concern reads its own variables; the parts are applied
// in order by config_from_environment.
#ifndef TOLVARIN_HOST_STARTUP_CONFIG_H
#define TOLVARIN_HOST_STARTUP_CONFIG_H

#include <string>

#include "pc/machine.h"

namespace host {

pc::Config config_from_environment();

// TOLVAR_DRIVE_A ... TOLVAR_DRIVE_Z: the host folder behind each drive
// letter. C: defaults to the current directory.
void apply_drives(pc::Config& config);
// TOLVAR_FOSSIL=1, TOLVAR_DIGI=1: the INT 14h drivers.
void apply_int14_drivers(pc::Config& config);
// The DOS environment: the process's own, with COMSPEC naming the sysop's
// command interpreter (COMSPEC if set, else SHELL).
void apply_dos_environment(pc::Config& config);
// TOLVAR_LOG: the session log. The door appends to it line by line and
// cannot say when that fails, so the file is tried once before: the message
// when it cannot be opened, for standard error; empty when it can or when no
// log is set.
std::string session_log_problem();
// A start-up failure of the host's own (an option, a line), into the
// session log when one is set, dated as the door dates its lines, with no
// node known yet: "2026-12-22 10:00:00 node - start failed --com1: ...".
// A BBS that throws away what the door prints finds it there.
void log_startup_failure(const std::string& message);

}  // namespace host

#endif
