// Booting the PC and the machine-level views that host/ and tests use.
#include "pc/machine.h"

#include "pc/bios/keyboard.h"
#include "pc/bios/timer.h"
#include "pc/bios/video.h"
#include "pc/hw/pc_clock.h"
#include "pc/dos/console_driver.h"
#include "pc/hw/cpu.h"
#include "pc/dos/dos.h"
#include "pc/dos/files.h"
#include "pc/dos/host_drives.h"
#include "pc/dos/paths.h"
#include "pc/host_link.h"
#include "pc/hw/hurry.h"
#include "pc/hw/idle.h"
#include "pc/int14/int14.h"
#include "pc/hw/io_bus.h"
#include "pc/hw/pic.h"
#include "pc/hw/pit.h"
#include "pc/dos/emulated_runtime.h"
#include "pc/hw/uart.h"

namespace pc {
namespace {

// What the BIOS leaves on the IRQ vectors nobody claimed: an end of
// interrupt, so a stray request cannot block the lower priorities for good.
void master_irq_default(Registers&) { out_byte(pic::master_command_port, 0x20); }

void slave_irq_default(Registers&)
{
    out_byte(pic::slave_command_port, 0x20);
    out_byte(pic::master_command_port, 0x20);
}

void install_irq_defaults()
{
    for (uint8_t vector = 0x09; vector <= 0x0F; ++vector) set_vector(vector, master_irq_default, InterruptKind::HARDWARE);
    for (uint8_t vector = 0x70; vector <= 0x77; ++vector) set_vector(vector, slave_irq_default, InterruptKind::HARDWARE);
}

}  // namespace

void configure_drives(const Config& config)
{
    std::map<char, std::string> drives = config.drives;
    std::map<char, std::string> current = config.current_directories;
    char current_drive = config.current_drive;
    dos_paths::add_host_drives(drives, current, current_drive);
    dos_paths::configure(drives, current, current_drive);
}

void boot(const Config& config)
{
    bus::reset();
    clock::reset(config);
    cpu::reset();
    idle::reset();
    set_host(config.host);
    dos_files::reset();
    configure_drives(config);
    runtime::reset(config);
    console_driver::reset();
    pic::install();
    pit::install();
    install_irq_defaults();
    bios_timer::install();
    video::install();
    keyboard::install();
    dos::install();
    install_uarts(config);
    install_int14_drivers(config);
    hurry::reset(config);
}

uint64_t now_us() { return clock::now_us(); }
void at_time(uint64_t at_us, std::function<void()> action) { clock::add_action(at_us, std::move(action)); }

void push_key(uint16_t key_word) { keyboard::push(key_word); }
size_t keys_waiting() { return keyboard::waiting(); }

void post_ctrl_break() { cpu::post_ctrl_break(); }

const Cell& screen_cell(int row, int column) { return video::cell(row, column); }
int cursor_row() { return video::cursor_row(); }
int cursor_column() { return video::cursor_column(); }
uint64_t screen_generation() { return video::generation(); }
bool video_interrupt_hooked() { return video::hooked(); }

std::string screen_row_text(int row)
{
    std::string text;
    for (int column = 0; column < video::columns; ++column) {
        text += static_cast<char>(video::cell(row, column).character);
    }
    return text;
}

bool speaker_on() { return pit::speaker_on(); }
unsigned speaker_starts() { return pit::speaker_starts(); }

Counts counts() { return {cpu::entries(), uart_interrupts(), uart_bytes_sent()}; }

void set_memory_limit(size_t bytes) { runtime::set_memory_limit(bytes); }
void run_exit_routines()
{
    runtime::run_exit_routines();
    // The program ends after its exit routines; its UARTs send on.
    uarts_finish_sending();
}

FailedOpen last_failed_open() { return {dos_files::last_failure_path(), dos_files::last_failure_reason()}; }

std::string host_path(const std::string& dos_path)
{
    return dos_paths::host_path(dos_path);
}

}  // namespace pc
