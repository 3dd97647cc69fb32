// The session log's file, opened the one way every writer of it uses:
// appending (so lines from several nodes never land on the same bytes),
// created when missing, and never waiting (a FIFO nobody reads is refused
// with EAGAIN/ENXIO instead of holding the door). -1 with errno on failure.
#ifndef TOLVARIN_PC_DOS_LOG_FILE_H
#define TOLVARIN_PC_DOS_LOG_FILE_H

#include <cstddef>

namespace pc {

int open_session_log(const char* path);

// Whether `length` more bytes may still land on the log at `descriptor`
// whole: past a file-size limit the system would write what fits and cut
// the line in two for the next one to run on from.
bool fits_in_session_log(int descriptor, size_t length);

}  // namespace pc

#endif
