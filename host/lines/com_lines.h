// The lines behind COM1-COM4 from TOLVAR_COM1 ... TOLVAR_COM4 (see
// line_config.h for the forms). Opened before the PC boots: a listening line
// waits here for its caller, so the door opens only once someone is there.
#ifndef TOLVARIN_HOST_LINES_COM_LINES_H
#define TOLVARIN_HOST_LINES_COM_LINES_H

#include <string>

#include "pc/machine.h"

namespace host {

struct ComLines {
    std::string error;              // empty, or why a line cannot be used
    bool caller_on_stdio = false;   // standard input and output are the caller's
};

// A `local_session` (the drop file says so) has no caller: a listening line
// is left unopened, so no caller is taken and kept waiting for nothing, and
// a line that has a caller already (a handed-over socket, a connection, the
// standard descriptors) tells that caller so and is given back unplugged.
ComLines open_com_lines(pc::Config& config, bool local_session);

}  // namespace host

#endif
