// The run-time part of pc/pc.h on DOS: delays, the heap in the data segment,
// exit routines and the environment.
#include "pc/pc.h"

#include "real_mode/memory_probe.h"
#include "real_mode/real_mode.h"

extern "C" {
extern char __heap_start[];
extern char __heap_end[];
uint16_t psp_segment;
}

// ---- delay ----------------------------------------------------------------

namespace {

uint16_t bios_ticks() { return peek_word(0x40, 0x6C); }

}  // namespace

void delay_ms(uint16_t milliseconds)
{
    // The AT BIOS waits to the microsecond; an older one only counts ticks.
    CpuFrame frame{};
    uint32_t microseconds = static_cast<uint32_t>(milliseconds) * 1000;
    frame.ax = 0x8600;
    frame.cx = static_cast<uint16_t>(microseconds >> 16);
    frame.dx = static_cast<uint16_t>(microseconds);
    frame.ds = frame.es = program_data_segment();
    far_interrupt(0x15, frame);
    if ((frame.flags & FLAG_CARRY) == 0) return;
    uint16_t ticks = static_cast<uint16_t>((milliseconds + 54) / 55);
    uint16_t last = bios_ticks();
    while (ticks > 0) {
        uint16_t now = bios_ticks();
        if (now != last) {
            last = now;
            --ticks;
        }
    }
}

// ---- heap -------------------------------------------------------------------
// First fit over blocks with a one-word header: the size in bytes with the
// header, low bit set while in use. The kit allocates a few buffers at door
// opening and keeps them, so nothing cleverer pays.

namespace {

bool heap_ready = false;
#ifdef TOLVAR_MEMORY_PROBE
char* heap_high = __heap_start;
#endif

uint16_t& header_at(char* block) { return *reinterpret_cast<uint16_t*>(block); }

void prepare_heap()
{
    header_at(__heap_start) = static_cast<uint16_t>((__heap_end - __heap_start) & ~1);
    heap_ready = true;
}

void merge_free_blocks()
{
    char* block = __heap_start;
    while (block < __heap_end) {
        uint16_t size = header_at(block);
        if ((size & 1) == 0) {
            char* next = block + size;
            while (next < __heap_end && (header_at(next) & 1) == 0) {
                size = static_cast<uint16_t>(size + header_at(next));
                next = block + size;
            }
            header_at(block) = size;
        }
        block += header_at(block) & ~1;
    }
}

}  // namespace

void* allocate_memory(uint16_t size)
{
    if (!heap_ready) prepare_heap();
    if (size > 0xFFF0) return nullptr;
    uint16_t needed = static_cast<uint16_t>((size + 3) & ~1);
    for (char* block = __heap_start; block < __heap_end; block += header_at(block) & ~1) {
        uint16_t have = header_at(block);
        if ((have & 1) != 0 || have < needed) continue;
        if (have - needed >= 4) {
            header_at(block + needed) = static_cast<uint16_t>(have - needed);
            have = needed;
        }
        header_at(block) = static_cast<uint16_t>(have | 1);
#ifdef TOLVAR_MEMORY_PROBE
        if (block + have > heap_high) heap_high = block + have;
#endif
        return block + 2;
    }
    return nullptr;
}

#ifdef TOLVAR_MEMORY_PROBE
char* heap_high_water() { return heap_high; }
#endif

void release_memory(void* memory)
{
    if (memory == nullptr) return;
    char* block = static_cast<char*>(memory) - 2;
    header_at(block) = static_cast<uint16_t>(header_at(block) & ~1);
    merge_free_blocks();
}

// ---- exit routines ------------------------------------------------------------

namespace {

constexpr int EXIT_ROUTINE_LIMIT = 32;
void (*exit_routines[EXIT_ROUTINE_LIMIT])();
int exit_routine_count = 0;

}  // namespace

int register_exit_routine(void (*routine)())
{
    if (exit_routine_count == EXIT_ROUTINE_LIMIT) return -1;
    exit_routines[exit_routine_count++] = routine;
    return 0;
}

void run_exit_routines()
{
    while (exit_routine_count > 0) exit_routines[--exit_routine_count]();
}

// ---- environment ---------------------------------------------------------------

namespace {

char environment_value[128];

}  // namespace

// The environment lies in its own segment, named in the PSP; the value is
// copied out so that the kit gets a near text.
const char* get_environment(const char* name)
{
    uint16_t segment = peek_word(psp_segment, 0x2C);
    if (segment == 0) return nullptr;
    uint16_t offset = 0;
    while (peek_byte(segment, offset) != 0) {
        uint16_t at = offset;
        int i = 0;
        while (name[i] != 0 && peek_byte(segment, at) == static_cast<uint8_t>(name[i])) {
            ++at;
            ++i;
        }
        if (name[i] == 0 && peek_byte(segment, at) == '=') {
            ++at;
            unsigned n = 0;
            while (n + 1 < sizeof environment_value && peek_byte(segment, at) != 0) {
                environment_value[n++] = static_cast<char>(peek_byte(segment, at++));
            }
            environment_value[n] = 0;
            return environment_value;
        }
        while (peek_byte(segment, offset) != 0) ++offset;
        ++offset;
    }
    return nullptr;
}

// ---- start-up failures ----------------------------------------------------
// The console has the door's report; DOS keeps no other place for more.

void report_port_not_found(const char*) {}
void report_driver_missing(const char*, char) {}

// ---- session log ---------------------------------------------------------------
// Nodes under a multitasker or on a network share one log. The file is taken
// for this node alone (write access, deny all) while the line goes to its
// end, so no other node's seek and write can come between ours; a node that
// finds it taken waits a little and tries again.

namespace {

enum : uint8_t { WRITE_DENY_ALL = 0x11 };
enum : uint16_t { FILE_NOT_FOUND = 2 };
constexpr int LOG_ATTEMPTS = 20;
constexpr uint16_t LOG_RETRY_MS = 50;

bool dos_call(Registers& registers)
{
    interrupt(0x21, registers);
    return !registers.carry;
}

bool open_log(const char* path, uint16_t& handle)
{
    for (int attempt = 0; attempt < LOG_ATTEMPTS; ++attempt) {
        Registers open;
        open.ax = 0x3D00 | WRITE_DENY_ALL;
        open.set_ds_dx(far_pointer(path));
        if (dos_call(open)) {
            handle = open.ax;
            return true;
        }
        if (open.ax == FILE_NOT_FOUND) {
            // Create-new fails when another node made the file meanwhile;
            // then the next round opens it.
            Registers create;
            create.ax = 0x5B00;
            create.set_ds_dx(far_pointer(path));
            if (dos_call(create)) {
                handle = create.ax;
                return true;
            }
            continue;
        }
        delay_ms(LOG_RETRY_MS);
    }
    return false;
}

bool write_all(uint16_t handle, const char* bytes, uint16_t count)
{
    Registers write;
    write.ax = 0x4000;
    write.bx = handle;
    write.cx = count;
    write.set_ds_dx(far_pointer(bytes));
    return dos_call(write) && write.ax == count;
}

}  // namespace

int append_log_line(const char* path, const char* line, uint16_t length)
{
    uint16_t handle = 0;
    if (path == nullptr || line == nullptr || !open_log(path, handle)) return 1;
    Registers to_end;
    to_end.ax = 0x4202;
    to_end.bx = handle;
    bool written = dos_call(to_end) && write_all(handle, line, length) && write_all(handle, "\r\n", 2);
    Registers close;
    close.ax = 0x3E00;
    close.bx = handle;
    bool closed = dos_call(close);
    return written && closed ? 0 : 1;
}
