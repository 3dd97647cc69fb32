// The lines behind COM1-COM4 from TOLVAR_COM1 ... TOLVAR_COM4 (see
// line_config.h for the forms). Opened before the PC boots: a listening line
// waits here for its caller, so the door opens only once someone is there.
#ifndef TOLVARIN_HOST_LINES_COM_LINES_H
#define TOLVARIN_HOST_LINES_COM_LINES_H

#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

struct ComLines {
    std::string error;              // empty, or why a line cannot be used
    bool caller_on_stdio = false;   // standard input and output are the caller's
    // The callers on the lines of a local session, plugged into no port:
    // they wait to be told until the door has set its texts.
    std::vector<std::shared_ptr<pc::LineBackend>> turned_away;
};

// A `local_session` (the drop file says so) has no caller: a listening line
// is left unopened, so no caller is taken and kept waiting for nothing, and
// a line that has a caller already (a handed-over socket, a connection, the
// standard descriptors) is kept out of the PC for turn_callers_away.
ComLines open_com_lines(pc::Config& config, bool local_session);

// Tells each turned-away caller `text` (the door's, in code page 437) on a
// line of its own and lets go of the line; once, later calls find none.
void turn_callers_away(ComLines& lines, const char* text);

}  // namespace host

#endif
