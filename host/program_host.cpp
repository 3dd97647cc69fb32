#include "host/program_host.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/cp437.h"
#include "host/startup/program_name.h"
#include "host/signals.h"
#include "host/sysop/terminal_keys.h"

namespace host {
namespace {

constexpr int caller_window_rows = 23;

}  // namespace

ProgramHost::ProgramHost(const SysopSide& side)
    : output_(side.console), transcript_(side.console), session_transcript_(side.transcript),
      watch_terminal_(side.keys_on_stdin)
{
    screen_.set_sysop_side(side.screen_on_stdio, side.screen_on_controlling_terminal);
}

ProgramHost::ProgramHost(int output_descriptor)
    : ProgramHost(SysopSide{output_descriptor, true, output_descriptor == 1 && isatty(0) == 1,
                            output_descriptor == 1 && isatty(0) == 1 && isatty(1) == 1, false})
{
}

ProgramHost::~ProgramHost()
{
    // The last line (an exit line such as "CARRIER LOST!!") ends before
    // whatever the terminal shows next.
    transcript_.end_line();
    transcript_.flush();
}

void ProgramHost::console_byte(uint8_t byte)
{
    // The screen shows what the console wrote; a busy door that writes
    // without idling still gets its screen drawn and its keys read here.
    if (attached_) attached_->keep_up();
    if (!transcribing_) {
        if (screen_.is_open() && !child_) screen_.keep_up();
        return;
    }
    transcript_.console_byte(byte);
}

void ProgramHost::bios_text(uint8_t byte, bool teletype, int row)
{
    if (!transcribing_) return;
    // Below the caller window of a door that guards it are its status rows:
    // the sysop's, redrawn every few seconds, never shown to the caller.
    if (row >= caller_window_rows && pc::video_interrupt_hooked()) return;
    transcript_.bios_text(byte, teletype);
}

void ProgramHost::lines_scrolled()
{
    if (transcribing_) transcript_.lines_scrolled();
}

void ProgramHost::flush() { transcript_.flush(); }

void ProgramHost::log_line_dropped(const std::string& path, int error)
{
    tell_once_on_stderr(told_log_lost_, -1,
                       "the session log " + path + " cannot be written (" + std::strerror(error) +
                           "); its lines are dropped");
}

void ProgramHost::repeat_report_on_stderr()
{
    transcript_.end_line();
    transcript_.flush();
    // Shown already where the sysop looks: on a terminal, or on standard
    // error itself.
    bool shown = output_ == 2 || (output_ == 1 && (isatty(1) == 1 || same_place(1, 2)));
    if (!shown && sysop_may_use(2)) SysopOutput(2).write(transcript_.before_door());
}

void ProgramHost::tell_sysop(const std::string& lines)
{
    transcript_.end_line();
    transcript_.flush();
    if (!lines.empty() && !reaches_a_caller(2)) SysopOutput(2).write(lines);
}

void ProgramHost::speaker(bool on, uint32_t)
{
    // One bell for each time the speaker starts, not for each change of tone.
    bool starting = on && !sounding_;
    sounding_ = on;
    if (!starting) return;
    if (attached_) attached_->bell();
    if (screen_.is_open()) {
        screen_.bell();
        return;
    }
    if (transcribing_) transcript_.bell();
}

void ProgramHost::door_hooks(bool installed)
{
    transcript_.end_line();
    transcript_.flush();
    if (installed) {
        door_has_opened_ = true;
        transcript_.door_opened();
        note_door_opened();
        if (on_door_opening_) std::exchange(on_door_opening_, nullptr)();
        screen_.open();
        // A terminal of the sysop's that cannot show the screen (too dumb)
        // still shows the session, line by line; a file or pipe gets it
        // only when the sysop asked for a transcript.
        bool on_a_terminal = output_ >= 0 && isatty(output_) == 1 && !terminal_in_background(output_);
        transcribing_ = !screen_.is_open() && (session_transcript_ || on_a_terminal);
    } else {
        screen_.close();
        transcript_.forget_escape();
        transcribing_ = true;
    }
}

void ProgramHost::watch_screen_keys(std::vector<pollfd>& watched) const
{
    int descriptor = screen_.input_descriptor();
    if (descriptor >= 0) watched.push_back({descriptor, POLLIN, 0});
}

void ProgramHost::watch_line(std::shared_ptr<pc::LineBackend> line) { lines_.push_back(std::move(line)); }

void ProgramHost::read_terminal_keys()
{
    uint8_t buffer[64];
    ssize_t got = ::read(0, buffer, sizeof buffer);
    if (got <= 0) {
        watch_terminal_ = false;   // end of input: nothing more will come
        return;
    }
    std::vector<uint16_t> words;
    line_keys_.take_bytes(buffer, static_cast<size_t>(got), words);
    push_key_words(words);
    if (attached_ && !words.empty()) attached_->local_keys_came();
}

void ProgramHost::wait_until(uint64_t deadline_us)
{
    flush();
    // A program started from the shell has the terminal: its keys are not
    // the door's, and its end wakes the wait.
    bool terminal_is_ours = !child_;
    if (screen_.is_open() && terminal_is_ours) {
        // Keys (or a new size) that came while the door was busy.
        bool keys = screen_.read_keys();
        screen_.update();
        if (keys) {
            if (attached_) attached_->local_keys_came();
            return;
        }
    }
    if (attached_) attached_->send_screen();
    uint64_t now = pc::now_us();
    if (deadline_us <= now) return;
    std::vector<pollfd> watched;
    if (signal_wake_descriptor() >= 0) watched.push_back({signal_wake_descriptor(), POLLIN, 0});
    if (!terminal_is_ours) {
        if (child_->end_descriptor() >= 0) watched.push_back({child_->end_descriptor(), POLLIN, 0});
    } else if (screen_.is_open()) {
        watch_screen_keys(watched);
    } else if (watch_terminal_ && !terminal_in_background(0)) {
        // Sent to the background since it started (Ctrl-Z, bg), the door
        // would be stopped by reading its terminal: the keys wait.
        watched.push_back({0, POLLIN, 0});
    }
    size_t first_attached = watched.size();
    if (attached_) attached_->watch(watched);
    size_t attached_end = watched.size();
    // A line waits to read, and while output is held back by a full
    // connection, to write: output resumes the moment the caller reads.
    std::vector<std::pair<size_t, pc::LineBackend*>> writers;
    for (const auto& line : lines_) {
        pc::LineBackend::WakeDescriptors wakes = line->wake_descriptors();
        if (wakes.readable >= 0) watched.push_back({wakes.readable, POLLIN, 0});
        if (wakes.writable < 0) continue;
        writers.emplace_back(watched.size(), line.get());
        watched.push_back({wakes.writable, POLLOUT, 0});
    }
    uint64_t wait = deadline_us - now;
    timespec timeout{static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000 * 1000)};
    if (ppoll(watched.data(), watched.size(), &timeout, nullptr) <= 0) return;
    if (attached_) {
        attached_->serve({watched.begin() + static_cast<std::ptrdiff_t>(first_attached),
                          watched.begin() + static_cast<std::ptrdiff_t>(attached_end)});
    }
    for (const auto& [index, line] : writers) {
        if (watched[index].revents == 0) continue;
        ++line_write_wakeups_;
        line->flush();
    }
    for (size_t index = 0; index < watched.size(); ++index) {
        const pollfd& entry = watched[index];
        if (index >= first_attached && index < attached_end) continue;   // served above
        if (!(entry.revents & (POLLIN | POLLHUP))) continue;
        if (entry.fd == signal_wake_descriptor()) {
            drain_signal_wake();
        } else if (!terminal_is_ours) {
            continue;   // the program's end: program_ended reaps it
        } else if (screen_.is_open() && entry.fd == screen_.input_descriptor()) {
            if (screen_.read_keys() && attached_) attached_->local_keys_came();
            if (entry.revents & POLLHUP) screen_.input_ended();   // the terminal is gone
        } else if (entry.fd == 0 && watch_terminal_) {
            read_terminal_keys();
        }
    }
}

std::string ProgramHost::log_text(const std::string& line)
{
    std::string text;
    for (char byte : line) append_cp437_as_utf8(text, static_cast<uint8_t>(byte));
    return text;
}

bool ProgramHost::start_program(const std::string& program)
{
    flush();
    // F5 typed on an attached terminal: the shell runs there, on a pty.
    if (attached_ && attached_->typed_last()) {
        std::string terminal = attached_->start_shell();
        if (!terminal.empty()) {
            child_ = std::make_unique<ChildProgram>(program, ChildProgram::OwnTerminal{terminal});
            if (child_->running()) return true;
            child_.reset();
            attached_->shell_ended();
            return false;
        }
    }
    screen_.suspend();
    int terminal = screen_.is_open() ? screen_.input_descriptor() : (watch_terminal_ ? 0 : -1);
    child_ = std::make_unique<ChildProgram>(program, terminal);
    if (child_->running()) return true;
    child_.reset();
    screen_.resume();
    return false;
}

bool ProgramHost::program_ended(int& status)
{
    if (!child_) {
        status = 0;
        return true;
    }
    if (!child_->ended(status)) return false;
    child_.reset();
    if (attached_) attached_->shell_ended();
    screen_.resume();
    return true;
}

}  // namespace host
