// Whether the drop file makes the session local, known before the lines
// open: a local session has no caller, so a listening line must not take
// one, and a caller the BBS put on a line already is told why nothing
// follows. The door's own reader answers, on a PC of its own that is gone
// again before the real one boots, so the answer is the one the door will
// come to.
#ifndef TOLVARIN_HOST_LOCAL_DROP_FILE_H
#define TOLVARIN_HOST_LOCAL_DROP_FILE_H

#include <string>

#include "pc/machine.h"

namespace host {

// `drop_file` is the door's drop-file argument, `config` the PC's (its
// drives). False also for a file the door cannot read: it reports that
// itself.
bool drop_file_makes_local(const std::string& drop_file, const pc::Config& config);

}  // namespace host

#endif
