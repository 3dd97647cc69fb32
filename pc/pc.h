// The kit's one view of its PC, in the spirit of a DOS compiler's dos.h:
// ports, the interrupt flag, the vector table, software interrupts and the
// few run-time services a door needs. app/ and door/ include nothing else of
// pc/, and this header stays freestanding so the same kit sources build as a
// 16-bit DOS program.
//
// Hardware interrupts are delivered at every entry into these functions while
// the interrupt flag is set: that is "between any two steps" of the kit, since
// every loop of the kit calls in here.
#ifndef TOLVARIN_PC_PC_H
#define TOLVARIN_PC_PC_H

#include <stdint.h>
#include <stddef.h>

// A far address: the segment and offset by which DS:DX or ES:BX name a
// buffer. It need not lie in the program's own data: a program the sysop
// runs writes from its own segment, the DigiBoard driver answers with a text
// in the driver's. On the emulated PC it holds the buffer's host address.
struct FarPointer {
    uintptr_t address = 0;
    bool is_null() const { return address == 0; }
    // As a DOS structure keeps it: an offset word, then a segment word. Only
    // DOS follows such words; the emulated PC's DOS does not.
    uint16_t offset() const { return static_cast<uint16_t>(address); }
    uint16_t segment() const { return static_cast<uint16_t>(address >> 16); }
};

// The far address of an object of the program's own.
FarPointer far_pointer(const void* object);
// A byte of what a far address names.
uint8_t far_read_byte(FarPointer at, uint16_t index);

// The registers of a software interrupt call, as DOS and the BIOS see them.
// `ds_dx` and `es_bx` are the buffers a function takes or answers with; the
// low word of a far address is its offset, so DX and BX hold it too
// (set_ds_dx, set_es_bx). For a call, a far field that is set gives DS or
// ES, one left null the program's own segment; the offsets are DX and BX as
// they are, so a hook may change DX before passing a call on. A handler
// finds there the caller's DS:DX and ES:BX, and a call answers in `es_bx`
// with a buffer of the callee's.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    bool carry = false;
    bool zero = false;
    FarPointer ds_dx;
    FarPointer es_bx;

    void set_ds_dx(FarPointer at)
    {
        ds_dx = at;
        dx = static_cast<uint16_t>(at.address);
    }
    void set_es_bx(FarPointer at)
    {
        es_bx = at;
        bx = static_cast<uint16_t>(at.address);
    }
    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    uint8_t cl() const { return static_cast<uint8_t>(cx); }
    uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
};

// One handler type serves software interrupts (which read and answer in the
// registers) and hardware interrupts (which get a scratch register set).
// A handler runs as the CPU and the program's entry leave it: interrupts
// disabled, for a hardware interrupt, a software INT and a call passed on
// with chain_to alike (a handler that wants them enables them itself, and
// the flag comes back as it was with the return); on the program's own
// stack, with its own DS and ES and the direction flag clear, even when the
// interrupt arrives while DOS, the BIOS or a program the sysop runs is on
// its own stack. The caller's segments are in the registers' far fields.
typedef void (*InterruptHandler)(Registers& registers);

// Which of the two a handler serves, said when it is installed: a hardware
// interrupt must leave the interrupted code's registers and flags alone, a
// software interrupt answers its caller in them.
enum class InterruptKind : uint8_t { SOFTWARE, HARDWARE };

// What a vector holds, as a hook keeps "the previous handler" to pass calls
// on to and to put back: one of the program's handlers or, on DOS, another
// program's, known only by its far address (segment in the high word).
struct InterruptVector {
    InterruptHandler handler = nullptr;
    InterruptKind kind = InterruptKind::SOFTWARE;
    uint32_t far_address = 0;

    bool is_empty() const { return handler == nullptr && far_address == 0; }
    bool operator==(const InterruptVector&) const = default;
};

// Port I/O.
uint8_t in_byte(uint16_t port);
void out_byte(uint16_t port, uint8_t value);

// The CPU's interrupt flag (CLI / STI) and a look at it (PUSHF), so that a
// routine can put the flag back as it found it. The look is no entry.
void disable_interrupts();
void enable_interrupts();
bool interrupts_enabled();

// The vector table: get_vector and set_vector with what it gave put a vector
// back as it was; set_vector with a handler installs one of the program's.
InterruptVector get_vector(uint8_t number);
void set_vector(uint8_t number, const InterruptVector& vector);
void set_vector(uint8_t number, InterruptHandler handler, InterruptKind kind);
// A hook passes a call on to the handler it replaced, as a far jump or a
// pushf/call far would. An empty vector takes no call.
void chain_to(const InterruptVector& previous, Registers& registers);

// A software interrupt (INT n), dispatched through the vector table so that
// every hook installed on it sees the call.
void interrupt(uint8_t number, Registers& registers);

// Run-time library.
void delay_ms(uint16_t milliseconds);
void* allocate_memory(uint16_t size);   // nullptr when the heap is exhausted
void release_memory(void* block);
int register_exit_routine(void (*routine)());   // 0 on success, like atexit
const char* get_environment(const char* name);   // nullptr when not set
// The port option names a UART the PC does not have (none answers at its
// address on its IRQ); the door's own report calls the option wrong. Where
// the program runs under a BBS on another system, that system may say more
// where the BBS keeps what a door says; on DOS the report is all.
void report_port_not_found(const char* option);
// The port option names a driver port (`driver` 'F' for FOSSIL, 'D' for
// DigiBoard) and no such driver answers INT 14h; the same as above.
void report_driver_missing(const char* option, char driver);

// Appends one line (`length` bytes, no line end of its own) and this
// system's line end to the log file at `path`, creating the file when it is
// missing. The path is one of the system the program runs on, as the sysop
// set it up. The line reaches the file's end in one piece however many
// programs append to it at once: a DOS program would take the file
// exclusively, seek to its end and write; here it is one write to a file
// opened for appending. 0 on success.
int append_log_line(const char* path, const char* line, uint16_t length);

#endif
