// What a PC is booted with: its configuration, the lines plugged into its
// serial ports and the Host it reaches the world through. A leaf: the
// devices that read it include this, never the machine that holds them.
#ifndef TOLVARIN_PC_CONFIG_H
#define TOLVARIN_PC_CONFIG_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "pc/hw/line_backend.h"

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
    // a line's wake descriptors, a signal).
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

}  // namespace pc

#endif
