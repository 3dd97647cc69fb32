// The signals the program answers, all in this one place: SIGINT, SIGTERM
// and SIGHUP. Their handlers are in place before any line is opened, so no
// phase of the program is left to their default actions:
//   - before the PC boots (a listening line waiting for its caller) a signal
//     ends the wait, and the program ends with ended_by_signal_status and a
//     message, having written nothing;
//   - once the PC runs, SIGINT and SIGTERM are a Ctrl-Break at the PC's next
//     step: before the door opens DOS ends the program with the same status,
//     while it is open the door ends the session in order (exit line, drop
//     file written back, terminal given back), in every kind of session;
//   - SIGHUP drops the carrier of every stream line for good. Where such a
//     line carries a caller that is all it does: the caller hung up, and the
//     door ends the session on the lost carrier (exit reason 1) as when the
//     connection closes. Without one (a local session, a serial device
//     alone) SIGHUP is a Ctrl-Break like the others;
//   - while the sysop's shell runs a program, a signal sent to the door
//     counts as in every other phase, and the session it ends ends once the
//     shell returns; only the terminal's own interrupt key (Ctrl-C typed in
//     that program) is the program's and leaves the door alone.
// SIGPIPE is ignored: a write to a caller who is gone fails instead. So is
// SIGXFSZ: a write past the file-size limit (`ulimit -f`) fails with EFBIG
// as a full disk's would, and the door deals with it as with any failed
// write instead of dying mid-session.
// The terminal restore (terminal_restore.h) takes only signals still at
// their default, so these stay ours and the orderly close gives the terminal
// back; it keeps the crash signals.
#ifndef TOLVARIN_HOST_SIGNALS_H
#define TOLVARIN_HOST_SIGNALS_H

namespace host {

// The status of a program ended by a signal (or Ctrl-Break) before the door
// opened; the same as DOS gives a program it ends on Ctrl-Break.
constexpr int ended_by_signal_status = 5;

void install_signal_handlers();
// From now on a signal reaches the PC. `caller_line`: a stream line
// carries a caller, so SIGHUP is their hang-up rather than a Ctrl-Break.
void signals_reach_the_pc(bool caller_line);
// The door opened: an end by a signal is now the door's own, orderly one.
void note_door_opened();
// A program from the sysop's shell has (true) or has given back (false)
// the terminal and its interrupt key.
void note_program_has_terminal(bool has_it);

// When a signal came before the door opened: says so on standard error.
// Also run at exit, as DOS's Ctrl-Break ends the program from within the PC.
void report_end_before_door();

// The first of the three signals that came, or 0.
int ending_signal();
bool hangup_signalled();
// Readable once a signal came; drain_signal_wake() empties it again.
int signal_wake_descriptor();
void drain_signal_wake();

}  // namespace host

#endif
