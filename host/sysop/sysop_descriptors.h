// Which of the program's descriptors are the sysop's. A BBS may hand the
// caller's line over on any descriptor, standard input and output included,
// and a terminal the caller types on may also be the program's standard
// error or its controlling terminal. Nothing of the sysop's console (the
// transcript, the screen, the keys) may ever use a descriptor that reaches
// the caller: the caller would read the sysop's screen and, worse, type the
// sysop's keys (a shell, a chat, a flag). Nor may it touch a terminal that
// has the program in its background. Every line opened on a descriptor
// notes it here; the rest of host/ asks here before it uses one.
#ifndef TOLVARIN_HOST_SYSOP_SYSOP_DESCRIPTORS_H
#define TOLVARIN_HOST_SYSOP_SYSOP_DESCRIPTORS_H

#include <string>
#include <vector>

#include "host/sysop/screen_setting.h"

namespace host {

// A caller's line runs on `descriptor` (a socket, pipe or terminal).
void note_caller_descriptor(int descriptor);
// Every descriptor noted so far.
const std::vector<int>& caller_descriptors_noted();
// `descriptor` is open and reaches what a caller's line reaches: the same
// open file, or the same terminal however it was opened.
bool reaches_a_caller(int descriptor);
// Both descriptors are open on the same file, or on the same terminal.
bool same_place(int a, int b);
// The controlling terminal, if the program has one, is a caller's line.
bool controlling_terminal_is_a_callers();

// `descriptor` is a terminal that has the program in its background (its
// foreground process group is another): reading it would stop the program
// with SIGTTIN, and setting its modes would change them under the shell
// that has it (SIGTTOU is ignored, see signals.cpp).
// A door started with "&" in an interactive shell runs so; the sysop's side
// never touches such a terminal.
bool terminal_in_background(int descriptor);
// `descriptor` is open, reaches no caller and is no terminal the program is
// in the background of: the sysop's side may use it.
bool sysop_may_use(int descriptor);

// Says `line` once (`told` remembers) on standard error, prefixed with the
// program's name, unless that is `lost_on` (where the lost bytes were going;
// -1 for none) or reaches a caller: a write that failed (EFBIG past
// `ulimit -f`, ENOSPC, EIO) lost its bytes, and the sysop should hear of it.
void tell_once_on_stderr(bool& told, int lost_on, const std::string& line);

// What the sysop's side could use, as the descriptors are found.
struct SysopPlaces {
    int console = -1;                    // 1, else 2, else none (-1)
    bool keys_on_stdin = false;          // standard input is a terminal of the sysop's
    bool screen_on_stdio = false;        // standard input and output are
    bool controlling_terminal = false;   // the program has a controlling terminal of the sysop's
};
SysopPlaces sysop_places();

struct SysopSide {
    int console = -1;                 // line mode's output: before the door opens, after it closes
    bool transcript = false;          // line mode goes on there while the door is open
    bool keys_on_stdin = false;       // line mode reads the sysop's keys on standard input
    bool screen_on_stdio = false;     // the screen may be drawn on standard input and output
    bool screen_on_controlling_terminal = false;   // or on the controlling terminal
};
// What the setting makes of the places.
SysopSide choose_sysop_side(ScreenSetting setting, const SysopPlaces& places);
SysopSide sysop_side(ScreenSetting setting);

// Nobody could sit at a local session: standard input is closed or the null
// device (as a BBS starts a door for a caller on a socket), standard output
// is no terminal of the sysop's, and no screen may open on the controlling
// terminal (the screen setting tty). Only /dev/null says that plainly; a
// pipe or a file on standard input belongs to whoever started the door, who
// may still end the session with a signal, so that is left to run.
bool no_sysop_terminal(ScreenSetting setting);

}  // namespace host

#endif
