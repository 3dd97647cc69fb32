#include "support/tmux_pane.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

std::string output_of(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    pclose(pipe);
    return output;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

std::string shell_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool TmuxPane::available() { return !output_of("command -v tmux 2>/dev/null").empty(); }

TmuxPane::TmuxPane(const std::string& shell_command, int columns, int rows)
{
    static std::atomic<int> count{0};
    socket_ = "tolvar-" + std::to_string(getpid()) + "-" + std::to_string(count++);
    output_of(tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                   shell_quoted(shell_command)));
}

TmuxPane::~TmuxPane() { output_of(tmux("kill-server") + " 2>/dev/null"); }

std::string TmuxPane::tmux(const std::string& arguments) const
{
    return "tmux -L " + socket_ + " -f /dev/null " + arguments;
}

void TmuxPane::keys(const std::string& names) const { output_of(tmux("send-keys " + names)); }

void TmuxPane::type(const std::string& text) const { output_of(tmux("send-keys -l " + shell_quoted(text))); }

void TmuxPane::resize(int columns, int rows) const
{
    output_of(tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows)));
}

std::string TmuxPane::screen(bool colours) const
{
    return output_of(tmux(colours ? "capture-pane -p -e" : "capture-pane -p"));
}

std::string TmuxPane::row(int number) const
{
    std::string all = screen();
    size_t start = 0;
    for (int i = 1; i < number; ++i) {
        start = all.find('\n', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    return all.substr(start, all.find('\n', start) - start);
}

std::string TmuxPane::format(const std::string& format) const
{
    return trimmed(output_of(tmux("display-message -p " + shell_quoted(format))));
}

bool TmuxPane::wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) const
{
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool TmuxPane::wait_for_text(const std::string& text, std::chrono::milliseconds limit) const
{
    return wait_for([&] { return screen().find(text) != std::string::npos; }, limit);
}
