// The session log's file, opened the one way every writer of it uses:
// appending (so lines from several nodes never land on the same bytes),
// created when missing, and never waiting (a FIFO nobody reads is refused
// with EAGAIN/ENXIO instead of holding the door). -1 with errno on failure.
#ifndef TOLVARIN_PC_DOS_LOG_FILE_H
#define TOLVARIN_PC_DOS_LOG_FILE_H

namespace pc {

int open_session_log(const char* path);

}  // namespace pc

#endif
