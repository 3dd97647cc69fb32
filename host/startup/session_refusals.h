// Sessions that this set-up cannot serve, refused before the door opens with
// a status of their own and a line on standard error for the BBS's log:
// otherwise the door would open, find no caller and end as if it had run
// (a remote drop file with no line for its port), or hold the node until
// the inactivity limit for a sysop who is not there.
#ifndef TOLVARIN_HOST_STARTUP_SESSION_REFUSALS_H
#define TOLVARIN_HOST_STARTUP_SESSION_REFUSALS_H

#include <string>

#include "host/startup/drop_file_probe.h"
#include "host/sysop/screen_setting.h"

namespace host {

constexpr int no_line_for_port_status = 6;
constexpr int no_such_port_status = 7;
constexpr int no_sysop_terminal_status = 8;

struct Refusal {
    int status = 0;       // 0: the session may run
    std::string reason;   // for standard error
};

// A remote session without a port option drives the UART of the COM port its
// drop file names: one of COM1-COM4, with a line given behind it (a --comN
// or TOLVAR_COMn, or the connection a DOOR32.SYS hands over on COM1).
// Looked at before the lines open, so no listening line waits for a caller
// who could not be served.
// The COM port a port option drives (PORT:address:irq at a COM port's
// address, or a driver's port; `port_option` as given) needs its line the
// same way.
Refusal refuse_port(const DropFileProbe& drop_file, const char* port_option);

// A local session needs a sysop at a terminal (see no_sysop_terminal).
// Looked at once the lines are open, so that a caller already on one has
// been told the door cannot serve them.
Refusal refuse_local_session(const DropFileProbe& drop_file, ScreenSetting screen);

}  // namespace host

#endif
