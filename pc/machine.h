// The emulated PC as host/ and the tests see it: booting, the clock, the
// keyboard and screen, the lines behind the COM ports, and the hooks through
// which the PC reaches the real world. The kit never includes this.
#ifndef TOLVARIN_PC_MACHINE_H
#define TOLVARIN_PC_MACHINE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "pc/config.h"
#include "pc/screen_cell.h"
#include "pc/pc.h"

namespace pc {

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
