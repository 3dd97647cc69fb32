// What the terminal library draws for the sysop's terminal, on its way
// there. The library writes into a pipe the door owns (its own writes to a
// terminal wait, and retry without end, when the terminal takes nothing);
// the door moves those bytes on with writes that never wait and holds what
// the terminal has no room for. A terminal that takes a little and then
// stops (stopped with Ctrl-S, a reader that stalls, a pty nobody reads) so
// never holds the door. The screen draws nothing new while bytes are held,
// so what is held is never more than one drawing.
#ifndef TOLVARIN_HOST_SYSOP_TERMINAL_OUTPUT_QUEUE_H
#define TOLVARIN_HOST_SYSOP_TERMINAL_OUTPUT_QUEUE_H

#include <cstdio>
#include <string>

namespace host {

class TerminalOutputQueue {
public:
    TerminalOutputQueue() = default;
    ~TerminalOutputQueue() { close(); }
    TerminalOutputQueue(const TerminalOutputQueue&) = delete;
    TerminalOutputQueue& operator=(const TerminalOutputQueue&) = delete;

    // Sets up the way to `terminal`; the stream to give the terminal
    // library, nullptr when no pipe could be made.
    FILE* open(int terminal);
    void close();

    // Takes what the library wrote and hands the terminal all it takes now.
    void move_on();
    // True when nothing is held: the terminal has taken everything.
    bool all_taken();
    // Waits up to `milliseconds` for the terminal to take what is held.
    bool wait_taken(int milliseconds);
    // Forgets what the library wrote and the terminal has not taken.
    void forget_unsent();
    // Bytes of the door's own, after what the library wrote.
    void put(const std::string& bytes);

private:
    void collect();
    void send();
    ssize_t write_without_waiting(const char* bytes, size_t count);

    int terminal_ = -1;
    int own_writer_ = -1;   // a description of the terminal of our own, never waiting
    int pipe_read_ = -1;
    FILE* library_stream_ = nullptr;
    std::string held_;
};

}  // namespace host

#endif
