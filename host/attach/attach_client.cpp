#include "host/attach/attach_client.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <glob.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "host/attach/attach_protocol.h"
#include "host/attach/sysop_socket.h"
#include "host/signals.h"
#include "host/sysop/screen_cells.h"
#include "host/sysop/sysop_screen.h"

namespace host::attach {
namespace {

constexpr int answer_wait_ms = 3000;

// The door's screen as it came over the socket.
class RemoteCells : public ScreenCells {
public:
    pc::Cell cell(int row, int column) const override
    {
        return cells_.cells[static_cast<size_t>(row * screen_columns + column)];
    }
    uint64_t generation() const override { return generation_; }
    int cursor_row() const override { return cells_.cursor_row; }
    int cursor_column() const override { return cells_.cursor_column; }
    bool apply(std::string_view payload)
    {
        ++generation_;
        return apply_rows(payload, cells_);
    }

private:
    Cells cells_;
    uint64_t generation_ = 1;
};

bool send_all(int socket, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        ssize_t sent = send(socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        at += static_cast<size_t>(sent);
    }
    return true;
}

std::string hello_payload(AttachWish wish)
{
    std::string payload;
    payload += static_cast<char>(protocol_version);
    payload += static_cast<char>(wish);
    const char* terminal = isatty(0) == 1 ? ttyname(0) : nullptr;
    payload += std::string(terminal != nullptr ? terminal : "").substr(0, most_terminal_name);
    return payload;
}

// Reads messages until one arrives or `milliseconds` pass; false when the
// connection ends or breaks first.
bool next_messages(int socket, MessageReader& reader, std::vector<Message>& out, int milliseconds)
{
    while (out.empty()) {
        pollfd ready{socket, POLLIN, 0};
        int got = poll(&ready, 1, milliseconds);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        uint8_t buffer[8192];
        ssize_t count = recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) return false;
        if (!reader.take(buffer, static_cast<size_t>(count), out)) return false;
    }
    return true;
}

bool is_pattern(const std::string& path) { return path.find_first_of("*?[") != std::string::npos; }

std::string clock_text(int64_t since)
{
    std::time_t when = static_cast<std::time_t>(since);
    std::tm local{};
    char text[32] = "?";
    if (localtime_r(&when, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

int list_nodes(const std::string& command, const std::string& where)
{
    struct stat status{};
    bool folder = !is_pattern(where) && stat(where.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    std::string pattern = folder ? where + "/*" : where;
    glob_t found{};
    std::vector<std::string> lines;
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            std::string path = found.gl_pathv[i];
            if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) continue;
            int socket = connect_to_socket(path);
            if (socket < 0) continue;   // a socket a killed door left, or another user's
            MessageReader reader;
            std::vector<Message> answer;
            NodeFacts facts;
            if (send_all(socket, encode(hello, hello_payload(wish_facts))) &&
                next_messages(socket, reader, answer, answer_wait_ms) && answer[0].type == node_facts &&
                read_facts(answer[0].payload, facts)) {
                char line[256];
                std::snprintf(line, sizeof line, "%-6s %-26s %5d  %-16s  %s\n", facts.node.empty() ? "-" : facts.node.c_str(),
                              facts.caller.c_str(), facts.minutes_left, clock_text(facts.since).c_str(), path.c_str());
                lines.push_back(line);
            }
            close(socket);
        }
    }
    globfree(&found);
    if (lines.empty()) {
        std::fprintf(stderr, "%s: no node to attach at %s\n", command.c_str(), where.c_str());
        return 1;
    }
    std::printf("%-6s %-26s %5s  %-16s  %s\n", "NODE", "CALLER", "LEFT", "SINCE", "SOCKET");
    for (const std::string& line : lines) std::fputs(line.c_str(), stdout);
    return 0;
}

// Short, in the style of the door's own hot-key row, so that it fits the
// blanks of the bottom status row on a terminal of 25 rows.
std::string note_for(Role role)
{
    return role == holding_keyboard ? "F12=Detach F11=Pass keys" : "Watching F12=Detach";
}

// The sysop's shell runs on this terminal: its bytes go straight to the
// terminal and the terminal's to the shell, in raw modes, the door's
// screen put away meanwhile.
class ShellRelay {
public:
    void start(SysopScreen& screen, int socket)
    {
        if (running_) return;
        screen.suspend();
        have_modes_ = tcgetattr(0, &saved_) == 0;
        running_ = true;
        sent_size_ = {};
        if (have_modes_) {
            termios raw = saved_;
            cfmakeraw(&raw);
            tcsetattr(0, TCSANOW, &raw);
        }
        send_size(socket);
    }
    void end(SysopScreen& screen)
    {
        if (!running_) return;
        running_ = false;
        if (have_modes_) tcsetattr(0, TCSANOW, &saved_);
        screen.resume();
    }
    bool running() const { return running_; }
    // The shell's terminal follows this one's size.
    void send_size(int socket)
    {
        winsize size{};
        if (ioctl(0, TIOCGWINSZ, &size) != 0) return;
        if (size.ws_row == sent_size_.ws_row && size.ws_col == sent_size_.ws_col) return;
        sent_size_ = size;
        std::string payload;
        for (unsigned value : {unsigned{size.ws_row}, unsigned{size.ws_col}}) {
            payload += static_cast<char>(value >> 8 & 0xFF);
            payload += static_cast<char>(value & 0xFF);
        }
        send_all(socket, encode(window_size, payload));
    }
    // What the sysop typed, on to the shell; false when the socket failed.
    bool relay_keys(int socket) const
    {
        char buffer[most_shell_bytes];
        ssize_t got = read(0, buffer, sizeof buffer);
        if (got <= 0) return got < 0 && errno == EINTR;
        return send_all(socket, encode(shell_input, std::string_view(buffer, static_cast<size_t>(got))));
    }

private:
    bool running_ = false;
    bool have_modes_ = false;
    termios saved_{};
    winsize sent_size_{};
};

int attach_console(const std::string& command, const std::string& path)
{
    int socket = connect_to_socket(path);
    if (socket < 0) {
        std::fprintf(stderr, "%s: cannot attach to %s: %s\n", command.c_str(), path.c_str(), std::strerror(errno));
        return 1;
    }
    MessageReader reader;
    std::vector<Message> messages;
    // A door that turns this user away may have said why and closed before
    // the hello goes out: its answer is read either way.
    send_all(socket, encode(hello, hello_payload(wish_console)));
    if (!next_messages(socket, reader, messages, answer_wait_ms)) {
        std::fprintf(stderr, "%s: the door at %s did not answer\n", command.c_str(), path.c_str());
        close(socket);
        return 1;
    }
    if (messages[0].type != welcome) {
        std::string reason = messages[0].type == refused ? messages[0].payload : "it answered something else";
        std::fprintf(stderr, "%s: the door at %s refused the attach: %s\n", command.c_str(), path.c_str(),
                     reason.c_str());
        close(socket);
        return 1;
    }
    Role my_role = static_cast<uint8_t>(messages[0].payload[1]) == holding_keyboard ? holding_keyboard : watching;
    std::string node = messages[0].payload.substr(2);
    messages.erase(messages.begin());

    RemoteCells cells;
    std::vector<uint16_t> typed;
    SysopScreen screen;
    screen.set_sysop_side(true, false);
    screen.set_cells(cells);
    screen.set_key_sink([&typed](const std::vector<uint16_t>& words) { typed.insert(typed.end(), words.begin(), words.end()); });
    if (!screen.open()) {
        std::fprintf(stderr, "%s: --attach needs a terminal that can show the door's screen\n", command.c_str());
        close(socket);
        return 1;
    }
    screen.set_note(note_for(my_role));
    ShellRelay shell;
    bool door_ended = false, detached = false, broken = false;
    while (!door_ended && !detached && !broken && ending_signal() == 0) {
        for (const Message& message : messages) {
            switch (message.type) {
            case rows: broken |= !cells.apply(message.payload); break;
            case MessageType::bell: screen.bell(); break;
            case MessageType::role:
                my_role = message.payload[0] == holding_keyboard ? holding_keyboard : watching;
                screen.set_note(note_for(my_role));
                break;
            case shell_state:
                if (message.payload[0] != 0) shell.start(screen, socket);
                else shell.end(screen);
                break;
            case shell_output:
                if (shell.running()) {
                    ssize_t ignored = write(1, message.payload.data(), message.payload.size());
                    (void)ignored;
                }
                break;
            default: broken = true; break;
            }
        }
        messages.clear();
        if (!shell.running()) screen.update();

        std::vector<pollfd> watched{{socket, POLLIN, 0}};
        int key_descriptor = shell.running() ? 0 : screen.input_descriptor();
        if (key_descriptor >= 0) watched.push_back({key_descriptor, POLLIN, 0});
        if (signal_wake_descriptor() >= 0) watched.push_back({signal_wake_descriptor(), POLLIN, 0});
        if (poll(watched.data(), watched.size(), 250) < 0 && errno != EINTR) break;
        for (const pollfd& entry : watched) {
            if (entry.revents == 0) continue;
            if (entry.fd == socket) {
                uint8_t buffer[16384];
                ssize_t got = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) door_ended = true;
                else if (got > 0) broken |= !reader.take(buffer, static_cast<size_t>(got), messages);
            } else if (entry.fd == signal_wake_descriptor()) {
                drain_signal_wake();
            } else if (shell.running()) {
                if (!shell.relay_keys(socket)) door_ended = true;
            } else {
                if (entry.revents & POLLHUP) detached = true;   // the terminal is gone
            }
        }
        if (shell.running()) {
            shell.send_size(socket);
            continue;
        }
        screen.read_keys();   // also notices a new size
        std::vector<uint16_t> to_door;
        for (uint16_t word : typed) {
            if (word == detach_key_word) {
                detached = true;
                break;
            }
            if (word == hand_over_key_word) send_all(socket, encode(hand_over));
            else if (my_role == holding_keyboard) to_door.push_back(word);
        }
        typed.clear();
        for (size_t at = 0; at < to_door.size(); at += most_key_words) {
            std::vector<uint16_t> batch(to_door.begin() + static_cast<std::ptrdiff_t>(at),
                                        to_door.begin() + static_cast<std::ptrdiff_t>(std::min(at + most_key_words, to_door.size())));
            if (!send_all(socket, encode(keys, key_words_payload(batch)))) door_ended = true;
        }
    }
    shell.end(screen);
    screen.close();
    close(socket);
    std::string where = "node " + (node.empty() ? std::string("-") : node) + " (" + path + ")";
    if (broken) std::fprintf(stderr, "%s: the door at %s sent what this program cannot read\n", command.c_str(), path.c_str());
    else if (detached || ending_signal() != 0) std::printf("Detached from %s; the door goes on.\n", where.c_str());
    else std::printf("The door on %s has ended.\n", where.c_str());
    return broken ? 1 : 0;
}

}  // namespace

int run_attach(const std::string& command, const std::string& path)
{
    struct stat status{};
    bool folder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if (folder || (is_pattern(path) && lstat(path.c_str(), &status) != 0)) return list_nodes(command, path);
    return attach_console(command, path);
}

}  // namespace host::attach
