#include "host/windows/windows_host.h"

#include <algorithm>
#include <cstring>
#include <io.h>
#include <utility>
#include <windows.h>

#include "host/cp437.h"
#include "host/lines/stream_io.h"
#include "host/signals.h"
#include "host/sysop/sysop_descriptors.h"
#include "host/sysop/sysop_output.h"
#include "host/windows/control_events.h"
#include "host/windows/socket_handle.h"

namespace host {
namespace {

constexpr int caller_window_rows = 23;
// How often an idle wait looks at what Windows cannot wait on: output held
// back on a pipe, a serial port.
constexpr uint64_t unwaitable_look_us = 5000;

bool is_console(int descriptor)
{
    DWORD mode;
    return descriptor >= 0 && GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), &mode);
}

}  // namespace

WindowsHost::WindowsHost(int console, bool session_transcript, bool screen)
    : console_(console), transcript_(console), session_transcript_(session_transcript),
      screen_wanted_(screen && console == 1 && is_console(1))
{
}

WindowsHost::~WindowsHost()
{
    transcript_.end_line();
    transcript_.flush();
}

void WindowsHost::console_byte(uint8_t byte)
{
    if (transcribing_) transcript_.console_byte(byte);
    else if (!child_) screen_.keep_up();
}

void WindowsHost::bios_text(uint8_t byte, bool teletype, int row)
{
    if (!transcribing_) return;
    if (row >= caller_window_rows && pc::video_interrupt_hooked()) return;
    transcript_.bios_text(byte, teletype);
}

void WindowsHost::lines_scrolled()
{
    if (transcribing_) transcript_.lines_scrolled();
}

void WindowsHost::flush() { transcript_.flush(); }

void WindowsHost::speaker(bool on, uint32_t)
{
    bool starting = on && !sounding_;
    sounding_ = on;
    if (starting && transcribing_) transcript_.bell();
}

std::string WindowsHost::log_text(const std::string& line)
{
    std::string text;
    for (char byte : line) append_cp437_as_utf8(text, static_cast<uint8_t>(byte));
    return text;
}

void WindowsHost::log_line_dropped(const std::string& path, int error)
{
    tell_once_on_stderr(told_log_lost_, -1,
                        "the session log " + path + " cannot be written (" + std::strerror(error) +
                            "); its lines are dropped");
}

void WindowsHost::door_hooks(bool installed)
{
    transcript_.end_line();
    transcript_.flush();
    if (installed) {
        door_has_opened_ = true;
        transcript_.door_opened();
        note_door_opened();
        if (on_door_opening_) std::exchange(on_door_opening_, nullptr)();
        if (screen_wanted_) screen_.open();
        // A console of the sysop's shows the session line by line where it
        // shows no screen; a file or pipe gets it only when the sysop asked
        // for a transcript.
        transcribing_ = !screen_.is_open() && (session_transcript_ || is_console(console_));
    } else {
        screen_.close();
        transcript_.forget_escape();
        transcribing_ = true;
    }
}

void WindowsHost::repeat_report_on_stderr()
{
    transcript_.end_line();
    transcript_.flush();
    bool shown = console_ == 2 || (console_ == 1 && (is_console(1) || same_place(1, 2)));
    if (!shown && sysop_may_use(2)) SysopOutput(2).write(transcript_.before_door());
}

void WindowsHost::tell_sysop(const std::string& lines)
{
    transcript_.end_line();
    transcript_.flush();
    if (!lines.empty() && !reaches_a_caller(2)) SysopOutput(2).write(lines);
}

bool WindowsHost::start_program(const std::string& program)
{
    flush();
    screen_.suspend();
    keys_.suspend();
    child_ = std::make_unique<ChildProcess>(program);
    note_program_has_terminal(child_->running() && keys_.present());
    if (child_->running()) return true;
    child_.reset();
    keys_.resume();
    screen_.resume();
    return false;
}

bool WindowsHost::program_ended(int& status)
{
    if (!child_) {
        status = 0;
        return true;
    }
    if (!child_->ended(status)) return false;
    child_.reset();
    note_program_has_terminal(false);
    keys_.resume();
    screen_.resume();
    return true;
}

void WindowsHost::watch_line(std::shared_ptr<pc::LineBackend> line) { lines_.push_back(std::move(line)); }

void WindowsHost::wait_until(uint64_t deadline_us)
{
    flush();
    // The console's keys and screen are a running program's own.
    bool ours = !child_;
    bool key = ours && keys_.read();
    if (ours) screen_.update();
    if (key) return;
    uint64_t now = pc::now_us();
    if (deadline_us <= now) return;
    std::vector<HANDLE> events;
    if (control_event_wake() != nullptr) events.push_back(control_event_wake());
    if (ours && keys_.present()) events.push_back(keys_.wait_handle());
    if (child_) events.push_back(child_->end_handle());
    bool unwaitable = false;
    std::vector<std::pair<HANDLE, pc::LineBackend*>> writers;
    for (const auto& line : lines_) {
        pc::LineBackend::WakeDescriptors wakes = line->wake_descriptors();
        int reading = wakes.readable;
        int writing = wakes.writable;
        // Output to a pipe or file (stdio) that held bytes back is looked
        // at, and so is a line that names nothing to wait on (a serial port).
        bool socket_out = writing >= 0 && stream_io::is_socket(writing);
        if ((writing >= 0 && !socket_out) || (reading < 0 && !line->gone_for_good())) unwaitable = true;
        if (reading >= 0) events.push_back(read_ready_event(reading));
        if (socket_out) {
            if (HANDLE done = write_done_event(writing); done != nullptr) {
                writers.emplace_back(done, line.get());
                events.push_back(done);
            }
        }
    }
    uint64_t wait = deadline_us - now;
    if (unwaitable) wait = std::min(wait, unwaitable_look_us);
    auto milliseconds = static_cast<DWORD>((wait + 999) / 1000);
    if (events.empty()) {
        Sleep(milliseconds);
        return;
    }
    DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, milliseconds);
    // The console's handle is not always set for a key that waits (under
    // Wine): its keys are looked for after every wait.
    if (ours && keys_.read()) screen_.update();
    if (woken == WAIT_TIMEOUT || woken == WAIT_FAILED) return;
    // Output resumes the moment the caller reads.
    for (const auto& [done, line] : writers) {
        if (WaitForSingleObject(done, 0) == WAIT_OBJECT_0) line->flush();
    }
}

}  // namespace host
