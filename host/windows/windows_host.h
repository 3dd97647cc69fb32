// The Windows program's Host: the PC wired to one Windows process.
//
// While the door is open, a console of the sysop's on standard output shows
// the PC's screen (console_screen.h) unless the sysop asked for line mode.
// Otherwise every console byte and every character of the door's caller
// window goes to the transcript (transcript.h) on standard output, or on
// standard error when standard output carries the caller's line. The sysop's keys come from the console
// (console_keys.h) when standard input is one. While the PC idles it sleeps until the
// deadline, the caller's bytes come (on a socket, or from the reader of a
// pipe, socket_handle.h), a write held back on a socket ends, a key is
// pressed, or a console control event comes.
#ifndef TOLVARIN_HOST_WINDOWS_WINDOWS_HOST_H
#define TOLVARIN_HOST_WINDOWS_WINDOWS_HOST_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sysop/transcript.h"
#include "host/windows/child_process.h"
#include "host/windows/console_keys.h"
#include "host/windows/console_screen.h"
#include "pc/machine.h"

namespace host {

class WindowsHost : public pc::Host {
public:
    // `console`: the transcript's descriptor (1, 2, or -1 for nowhere).
    // `session_transcript`: it goes on while the door is open.
    // `screen`: the PC's screen is drawn in standard output's console.
    WindowsHost(int console, bool session_transcript, bool screen);
    ~WindowsHost() override;

    void console_byte(uint8_t byte) override;
    void lines_scrolled() override;
    void bios_text(uint8_t byte, bool teletype, int row) override;
    void wait_until(uint64_t deadline_us) override;
    void speaker(bool on, uint32_t hertz) override;
    // The sysop reads the log on this system: UTF-8, as on Linux.
    std::string log_text(const std::string& line) override;
    void log_line_dropped(const std::string& path, int error) override;
    void door_hooks(bool installed) override;
    // F5's command interpreter: the console is the program's while it runs
    // (its keys, its own screen buffer), the PC's line goes on meanwhile.
    bool start_program(const std::string& program) override;
    bool program_ended(int& status) override;
    void port_not_found(const std::string& option) override { port_not_found_ = option; }
    const std::string& port_not_found_option() const { return port_not_found_; }
    void driver_missing(const std::string& option, char driver) override
    {
        driver_missing_option_ = option;
        missing_driver_ = driver;
    }
    const std::string& driver_missing_option() const { return driver_missing_option_; }
    char missing_driver() const { return missing_driver_; }
    bool door_has_opened() const { return door_has_opened_; }
    void when_door_opens(std::function<void()> action) { on_door_opening_ = std::move(action); }

    void watch_line(std::shared_ptr<pc::LineBackend> line);
    void flush();
    // After a start-up failure: the report once more on standard error,
    // unless it went there already or to the console.
    void repeat_report_on_stderr();
    void tell_sysop(const std::string& lines);

private:
    int console_;
    Transcript transcript_;
    bool session_transcript_;
    bool transcribing_ = true;
    std::vector<std::shared_ptr<pc::LineBackend>> lines_;
    std::string port_not_found_;
    std::string driver_missing_option_;
    char missing_driver_ = 0;
    bool door_has_opened_ = false;
    std::function<void()> on_door_opening_;
    bool sounding_ = false;
    bool told_log_lost_ = false;
    ConsoleKeys keys_;
    bool screen_wanted_;
    ConsoleScreen screen_;
    std::unique_ptr<ChildProcess> child_;
};

}  // namespace host

#endif
