// The program's Host: the PC wired to the real world of one process.
//
// The sysop's terminal runs in line mode (transcript.h) before the door
// opens and after it closes; while the door is open line mode runs on only
// as the transcript the screen setting asks for (line), and otherwise either
// the sysop screen draws the PC's screen and reads the keys (tty, or a
// terminal found), or nothing shows at all. While the PC idles it sleeps in
// ppoll() on what can wake it: the terminal's keys (when standard input is a
// terminal), the lines' descriptors, a self-pipe for signals and, while the
// sysop shell runs a program, that program's end.
#ifndef TOLVARIN_HOST_PROGRAM_HOST_H
#define TOLVARIN_HOST_PROGRAM_HOST_H

#include <chrono>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <utility>
#include <vector>

#include "host/attach/attach_server.h"
#include "host/child_program.h"
#include "host/sysop/sysop_descriptors.h"
#include "host/sysop/sysop_screen.h"
#include "host/sysop/transcript.h"
#include "pc/machine.h"

namespace host {

class ProgramHost : public pc::Host {
public:
    // The sysop's side as sysop_descriptors.h finds it.
    explicit ProgramHost(const SysopSide& side);
    // Line mode with its transcript on `output_descriptor` (tests: a pipe),
    // keys and screen on standard input and output when that is standard
    // output.
    explicit ProgramHost(int output_descriptor = 1);
    ~ProgramHost() override;

    void console_byte(uint8_t byte) override;
    void lines_scrolled() override;
    void bios_text(uint8_t byte, bool teletype, int row) override;
    void wait_until(uint64_t deadline_us) override;
    void speaker(bool on, uint32_t hertz) override;
    bool start_program(const std::string& program) override;
    bool program_ended(int& status) override;
    // The sysop reads the log on this system: UTF-8.
    std::string log_text(const std::string& line) override;
    // Said once on standard error; the log goes on losing what fails.
    void log_line_dropped(const std::string& path, int error) override;
    void door_hooks(bool installed) override;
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
    // Runs `action` once, when the door first opens: its texts are set then.
    void when_door_opens(std::function<void()> action) { on_door_opening_ = std::move(action); }

    // Terminals attached on the sysop socket get the screen and may type
    // the local keyboard's keys, from now until the program ends.
    void serve_attached_consoles(std::unique_ptr<attach::AttachServer> server) { attached_ = std::move(server); }

    // A line whose wake descriptors should wake the idle PC.
    void watch_line(std::shared_ptr<pc::LineBackend> line);
    void flush();
    // After a start-up failure: what the console showed before the door
    // opened (the report) once more on standard error, unless it went to a
    // terminal, or standard error already had it or is the same file. A BBS
    // that sends standard output nowhere, or a door that writes nothing
    // there (--screen=none, no terminal), still logs it.
    void repeat_report_on_stderr();
    // Lines for the sysop on standard error, after what the console had,
    // unless standard error is a caller's line.
    void tell_sysop(const std::string& lines);
    // How often a wait ended because a caller's connection that held output
    // back could take it again (TOLVAR_COUNTS): output resumes on the
    // caller's reading, not at the next timer tick.
    uint64_t line_write_wakeups() const { return line_write_wakeups_; }

private:
    void read_terminal_keys();
    void watch_screen_keys(std::vector<pollfd>& watched) const;

    int output_;
    Transcript transcript_;
    std::string port_not_found_;  // the port option that named no UART
    std::string driver_missing_option_;   // the port option whose driver is missing
    char missing_driver_ = 0;             // 'F' FOSSIL, 'D' DigiBoard
    bool door_has_opened_ = false;
    std::function<void()> on_door_opening_;
    bool session_transcript_;     // line mode goes on while the door is open
    bool transcribing_ = true;    // line mode runs now
    bool watch_terminal_;
    std::vector<std::shared_ptr<pc::LineBackend>> lines_;
    KeyDecoder line_keys_;
    SysopScreen screen_;
    std::unique_ptr<attach::AttachServer> attached_;
    std::unique_ptr<ChildProgram> child_;   // a program from the shell, while it runs
    bool sounding_ = false;
    uint64_t line_write_wakeups_ = 0;
    bool told_log_lost_ = false;
};

}  // namespace host

#endif
