#include "pc/dos/dos.h"

#include <cstdlib>
#include <string>

#include "pc/bios/video.h"
#include "pc/hw/pc_clock.h"
#include "pc/dos/console_driver.h"
#include "pc/hw/cpu.h"
#include "pc/dos/files.h"
#include "pc/dos/paths.h"
#include "pc/dos/emulated_runtime.h"
#include "pc/hw/hurry.h"
#include "pc/host_link.h"
#include "pc/hw/idle.h"
#include "pc/hw/io_bus.h"
#include "pc/hw/uart.h"

namespace pc::dos {
namespace {

constexpr uint16_t console_out = 1;
constexpr uint16_t console_error = 2;

int last_exit_code = 0;

void answer(Registers& r, const dos_files::Result& result)
{
    r.carry = !result.ok;
    r.ax = static_cast<uint16_t>(result.value);
}

std::string path_of(const Registers& r)
{
    return r.ds_dx.is_null() ? std::string() : std::string(static_cast<const char*>(cpu::host_address(r.ds_dx)));
}

void write_handle(Registers& r)
{
    if (r.bx == console_out || r.bx == console_error) {
        for (uint16_t i = 0; !r.ds_dx.is_null() && i < r.cx; ++i) console_output(far_read_byte(r.ds_dx, i));
        r.carry = false;
        r.ax = r.cx;
        return;
    }
    answer(r, dos_files::write(r.bx, cpu::host_address(r.ds_dx), r.cx));
}

void seek(Registers& r)
{
    int32_t offset = static_cast<int32_t>(uint32_t{r.cx} << 16 | r.dx);
    dos_files::Result result = dos_files::seek(r.bx, r.al(), offset);
    answer(r, result);
    if (result.ok) r.dx = static_cast<uint16_t>(result.value >> 16);
}

// The program is a host path when the sysop's shell names one, else a DOS path.
// It needs its parameter block in ES:BX, as on DOS; the program always gets
// the door's own environment (what segment 0 asks for) and no command tail.
void run_program(Registers& r)
{
    if (r.es_bx.is_null()) {
        r.carry = true;
        r.ax = dos_files::invalid_format;
        return;
    }
    std::string program = path_of(r);
    if (program.empty() || program[0] != '/') program = dos_paths::host_path(program);
    if (program.empty() || !host().start_program(program)) {
        r.carry = true;
        r.ax = dos_files::file_not_found;
        return;
    }
    // The timer and the UARTs go on interrupting under a child program, so
    // the caller's queued output keeps draining and typing keeps arriving.
    int status = 0;
    hurry::sysop_program_running(true);
    while (!host().program_ended(status)) {
        idle::wait_for_event(bus::no_event);
        cpu::run_hardware();
    }
    hurry::sysop_program_running(false);
    clock::host_had_the_cpu();
    last_exit_code = status & 0xFF;
    r.carry = false;
}

void get_date(Registers& r)
{
    clock::DateTime now = clock::local_time();
    r.cx = static_cast<uint16_t>(now.year);
    r.set_dh(static_cast<uint8_t>(now.month));
    r.set_dl(static_cast<uint8_t>(now.day));
    r.set_al(static_cast<uint8_t>(now.weekday));
}

void get_time(Registers& r)
{
    clock::DateTime now = clock::local_time();
    r.set_ch(static_cast<uint8_t>(now.hour));
    r.set_cl(static_cast<uint8_t>(now.minute));
    r.set_dh(static_cast<uint8_t>(now.second));
    r.set_dl(static_cast<uint8_t>(now.hundredths));
}

void end_on_ctrl_break(Registers&)
{
    // The program ends as at its own exit: its exit routines, then its
    // UARTs send on what they hold.
    runtime::run_exit_routines();
    uarts_finish_sending();
    std::exit(ctrl_break_exit_status);
}

}  // namespace

void install()
{
    last_exit_code = 0;
    set_vector(vector, handler, InterruptKind::SOFTWARE);
    set_vector(ctrl_break_vector, end_on_ctrl_break, InterruptKind::SOFTWARE);
}

void console_output(uint8_t byte)
{
    idle::note_work();
    host().console_byte(byte);
    bool outer = video::console_drawing(true);
    console_driver::write(byte);
    video::console_drawing(outer);
}

namespace {

[[gnu::noinline]] void other_function(Registers& r)
{
    switch (r.ah()) {
    case 0x2A: get_date(r); break;
    case 0x2C: get_time(r); break;
    case 0x3C: idle::note_work(); answer(r, dos_files::create(path_of(r))); break;
    case 0x3D: idle::note_work(); answer(r, dos_files::open(path_of(r), r.al())); break;
    case 0x3E: idle::note_work(); answer(r, dos_files::close(r.bx)); break;
    case 0x3F: idle::note_work(); answer(r, dos_files::read(r.bx, cpu::host_address(r.ds_dx), r.cx)); break;
    case 0x40: idle::note_work(); write_handle(r); break;
    case 0x42: idle::note_work(); seek(r); break;
    case 0x4B: run_program(r); break;
    case 0x4D: r.ax = static_cast<uint16_t>(last_exit_code); break;
    case 0x5B: idle::note_work(); answer(r, dos_files::create_new(path_of(r))); break;
    default: break;
    }
}

}  // namespace

void handler(Registers& r)
{
    cpu::InterruptsEnabled sti;
    // A door calls for every character it shows: this comes first, and the
    // other functions are out of line so it takes no stack frame of theirs.
    if (r.ah() == 0x02) {
        console_output(r.dl());
        r.set_al(r.dl());
        return;
    }
    other_function(r);
}

}  // namespace pc::dos
