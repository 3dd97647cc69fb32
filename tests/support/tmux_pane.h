// A terminal multiplexer pane running a command, for tests that drive the
// real program as a person at a terminal would: send keys, read the pane.
// Each pane has a server of its own (a unique socket name), so tests running
// side by side never see each other's panes; every wait is bounded.
#ifndef TOLVARIN_TESTS_SUPPORT_TMUX_PANE_H
#define TOLVARIN_TESTS_SUPPORT_TMUX_PANE_H

#include <chrono>
#include <functional>
#include <string>

class TmuxPane {
public:
    static bool available();

    TmuxPane(const std::string& shell_command, int columns, int rows);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Key names as tmux knows them ("Enter", "F5", "M-h", "C-c").
    void keys(const std::string& names) const;
    // Text typed as it is.
    void type(const std::string& text) const;
    void resize(int columns, int rows) const;

    // The pane's text, rows joined by line feeds; with `colours` its SGR
    // sequences too.
    std::string screen(bool colours = false) const;
    std::string row(int number) const;   // 1-based
    // A tmux format about the pane, such as "#{alternate_on}".
    std::string format(const std::string& format) const;

    bool wait_for(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool wait_for_text(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    std::string tmux(const std::string& arguments) const;
    std::string socket_;
};

std::string shell_quoted(const std::string& text);

#endif
