// What the drop file says about the session, known before the lines open: a
// local session has no caller, so a listening line must not take one, and a
// caller the BBS put on a line already is told why nothing follows; a remote
// one needs a line behind the port the door will drive. The door's own
// reader answers, on a PC of its own that is gone again before the real one
// boots, so the answers are the ones the door will come to.
#ifndef TOLVARIN_HOST_STARTUP_DROP_FILE_PROBE_H
#define TOLVARIN_HOST_STARTUP_DROP_FILE_PROBE_H

#include <string>

#include "pc/machine.h"

namespace host {

struct DropFileProbe {
    bool read = false;          // the door read the file; false: it reports why itself
    bool local = false;         // the sysop is the caller
    std::string node;           // the node the drop file names, blanks left out; "" when none
    bool door32 = false;        // a DOOR32.SYS, whose connection the host puts behind COM1
    bool port_option = false;   // a port option chooses the port, not the drop file
    int com_port = 0;           // the COM port the drop file names
    int option_com_port = 0;    // the COM port the port option drives (its UART or a driver's port), 0: none
    bool path_too_long = false; // the door refuses the path, never reading it
    int read_error = 0;         // why the door's reader failed (DoorOpenError), 0: it did not
};

// `drop_file` is the door's drop-file argument, `port_option` the one after
// the catalogue (nullptr: none), `config` the PC's (its drives).
DropFileProbe probe_drop_file(const std::string& drop_file, const char* port_option, const pc::Config& config);

}  // namespace host

#endif
