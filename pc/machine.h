// The emulated PC as host/ and the tests see it: booting, the clock, the
// keyboard and screen, the lines behind the COM ports, and the hooks through
// which the PC reaches the real world. The kit never includes this.
#ifndef TOLVARIN_PC_MACHINE_H
#define TOLVARIN_PC_MACHINE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "pc/hw/line_backend.h"
#include "pc/pc.h"

namespace pc {

// What the PC needs of the world outside it. Every member has a harmless
// default so tests override only what they watch.
class Host {
public:
    virtual ~Host() = default;
    // A byte written to the DOS console (function 02h, handles 1 and 2), as
    // code page 437 with escape sequences, for the sysop's line-mode output.
    virtual void console_byte(uint8_t byte) { (void)byte; }
    // BIOS function 06h scrolled lines up: past the caller window's last row
    // the door's screen guard scrolls instead of letting the line feed reach
    // DOS, so line-mode output ends its line here.
    virtual void lines_scrolled() {}
    // A character the BIOS showed for a writer other than the console
    // driver, whose bytes console_byte has had already: a cell written with
    // function 09h (a glyph, once for each cell of the run) or a byte of the
    // teletype, 0Eh (a glyph or one of its controls, the bell left out: that
    // reaches speaker). `row` is the cursor's, from 0. Line mode transcribes
    // with it what a door writes on the character path.
    virtual void bios_text(uint8_t byte, bool teletype, int row) { (void)byte; (void)teletype; (void)row; }
    // Real clock only: the PC is idle until `deadline_us` (on the PC's
    // monotonic clock); block until then or until input arrives (keyboard,
    // a line's wait_descriptor, a signal).
    virtual void wait_until(uint64_t deadline_us) { (void)deadline_us; }
    // The speaker turned on (with its frequency) or off.
    virtual void speaker(bool on, uint32_t hertz) { (void)on; (void)hertz; }
    // The kit installed (true) or gave back (false) its timer hook on INT 08h:
    // the door is open, so the host may draw the sysop's screen.
    virtual void door_hooks(bool installed) { (void)installed; }
    // DOS function 4Bh: start `program` (a host path) with the terminal
    // handed over; false when it cannot start. While it runs the PC keeps its
    // clock, devices and interrupt handlers going (a line drains and
    // receives), idling through wait_until and asking program_ended after
    // every wait, until that gives the exit status and the terminal is the
    // host's again.
    virtual bool start_program(const std::string& program) { (void)program; return false; }
    virtual bool program_ended(int& status) { status = 0; return true; }
    // A line for a log file (append_log_line), in code page 437, as the
    // host wants it stored.
    virtual std::string log_text(const std::string& line) { return line; }
    // A line for the log at `path` was dropped: the write failed with
    // `error` (errno), or the line would not have fitted whole.
    virtual void log_line_dropped(const std::string& path, int error) { (void)path; (void)error; }
    // The door's port option names no UART (report_port_not_found).
    virtual void port_not_found(const std::string& option) { (void)option; }
    // The door's port option names a driver that is not there
    // (report_driver_missing).
    virtual void driver_missing(const std::string& option, char driver)
    {
        (void)option;
        (void)driver;
    }
};

enum class UartKind { uart_16550a, uart_16450, uart_8250 };

struct ComPortConfig {
    std::shared_ptr<LineBackend> line;   // nullptr: nothing plugged in, no carrier
    UartKind uart = UartKind::uart_16550a;
    bool paced = true;                    // character timing from the divisor
    uint32_t speed = 38400;               // what the BBS left the divisor at
    uint16_t base = 0;                    // 0: the usual address of COMn
    int irq = -1;                         // -1: the usual IRQ of COMn
};

struct Config {
    bool virtual_clock = false;
    // Date and time of day the virtual clock starts at (the real clock reads
    // the host's local time).
    int start_year = 2026, start_month = 12, start_day = 22;
    int start_hour = 10, start_minute = 0, start_second = 0;
    // DOS drive letters and the host folders they stand for, and the host
    // folder that is a drive's DOS current directory (default: its root).
    // Without a folder of its own, C: is the host's root and its current
    // directory the host's, so host paths keep their meaning on the PC.
    std::map<char, std::string> drives;
    std::map<char, std::string> current_directories;
    char current_drive = 'C';
    std::map<std::string, std::string> environment;
    size_t memory_limit = 256 * 1024;   // bytes the DOS heap may hand out
    std::shared_ptr<Host> host;          // nullptr: a silent default Host
    ComPortConfig com[4];                // COM1..COM4 at the usual ports/IRQs
    bool fossil = false;                 // a FOSSIL driver answers INT 14h
    bool digi = false;                   // a DigiBoard driver answers INT 14h
};

// Boot a fresh PC: vector table with BIOS and DOS handlers, 8259s as the BIOS
// leaves them, timer running, empty screen and keyboard. Booting again
// replaces the previous PC.
void boot(const Config& config);

// Microseconds on the PC's monotonic clock since boot.
uint64_t now_us();
// Tests: run `action` when the PC's clock reaches `at_us` (checked at every
// entry into the PC, before interrupts are delivered).
void at_time(uint64_t at_us, std::function<void()> action);

// Keyboard: a BIOS key word (scan code high, character low) into the queue.
void push_key(uint16_t key_word);
size_t keys_waiting();

// Events that host signals post; delivered at the next entry into the PC.
void post_ctrl_break();

// The 80x25 text screen, page 0. Rows and columns 0-based here.
struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
};
const Cell& screen_cell(int row, int column);
int cursor_row();
int cursor_column();
// Grows whenever a cell or the cursor changes, so a drawer can skip idle work.
uint64_t screen_generation();
// INT 10h leads to another handler than the BIOS's: a door's screen guard
// holds it, keeping its caller window above its status rows.
bool video_interrupt_hooked();
// One row as code page 437 bytes, trailing blanks kept.
std::string screen_row_text(int row);

// The speaker as port 0x61 and timer channel 2 drive it.
bool speaker_on();
unsigned speaker_starts();   // times it was switched on since boot

// Memory the DOS heap may still hand out; tests lower it to provoke failures.
void set_memory_limit(size_t bytes);

// What the PC did since boot, for benchmarks: entries into it, interrupts
// delivered from the UARTs, bytes the UARTs handed to their lines.
struct Counts {
    uint64_t entries = 0;
    uint64_t uart_interrupts = 0;
    uint64_t uart_bytes_sent = 0;
};
Counts counts();

// Exit routines registered by the program, run in reverse order, once.
void run_exit_routines();

// The DOS drives of `config` alone, as booting sets them up: the host can
// then find (host_path) a file the door will open before the PC exists.
void configure_drives(const Config& config);

// Resolve a DOS path (drive letter, backslashes, any case; relative to the
// drive's current directory unless it starts with a backslash) to a host
// path, each component matched without regard to case. Empty when a
// component other than the last does not exist.
std::string host_path(const std::string& dos_path);

// The last file the program could not open or create since boot, as it
// named it, and the host's reason ("No such file or directory"); both empty
// when every open succeeded.
struct FailedOpen {
    std::string path;
    std::string reason;
};
FailedOpen last_failed_open();

}  // namespace pc

#endif
