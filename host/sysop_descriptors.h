// Which of the program's descriptors are the sysop's. A BBS may hand the
// caller's line over on any descriptor, standard input and output included,
// and a terminal the caller types on may also be the program's standard
// error or its controlling terminal. Nothing of the sysop's console (the
// transcript, the screen, the keys) may ever use a descriptor that reaches
// the caller: the caller would read the sysop's screen and, worse, type the
// sysop's keys (a shell, a chat, a flag). Every line opened on a descriptor
// notes it here; the rest of host/ asks here before it uses one.
#ifndef TOLVARIN_HOST_SYSOP_DESCRIPTORS_H
#define TOLVARIN_HOST_SYSOP_DESCRIPTORS_H

#include <vector>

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

struct SysopSide {
    int transcript = -1;            // line mode's console output: 1, else 2, else none
    bool keys_on_stdin = false;     // standard input is the sysop's terminal
    bool screen_on_stdio = false;   // standard input and output are the sysop's terminal
    bool screen_on_controlling_terminal = false;   // the controlling terminal may carry the screen
};
SysopSide sysop_side();

}  // namespace host

#endif
