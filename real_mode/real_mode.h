// What the real-mode pieces of the DOS program share: the register record
// the assembly crossings use, far memory access and the segments the
// start-up found.
#ifndef TOLVARIN_REAL_MODE_REAL_MODE_H
#define TOLVARIN_REAL_MODE_REAL_MODE_H

#include <stdint.h>

// The registers as dos_far_call loads and answers them and as an interrupt
// entry hands them over. The assembly knows these offsets.
struct CpuFrame {
    uint16_t ax, bx, cx, dx, si, di, ds, es, flags;
};
static_assert(sizeof(CpuFrame) == 18, "far_calls.S knows the frame's layout");

constexpr uint16_t FLAG_CARRY = 0x0001;
constexpr uint16_t FLAG_ZERO = 0x0040;
constexpr uint16_t FLAG_INTERRUPT = 0x0200;

extern "C" {
// An INT by hand to the far address segment:offset (segment in the high word).
void dos_far_call(CpuFrame* frame, uint32_t target);
extern uint16_t data_segment;   // in the code segment, written by the start-up
extern uint16_t psp_segment;
// The path the program was started by, on the heap (program_path.S);
// nullptr on DOS 2 and whenever it is not to be had.
char* program_path();
}

inline uint32_t far_address(uint16_t segment, uint16_t offset)
{
    return (static_cast<uint32_t>(segment) << 16) | offset;
}

inline uint16_t code_segment()
{
    uint16_t segment;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// The data segment as the start-up left it; DS always holds it in C++ code.
inline uint16_t program_data_segment()
{
    uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

inline uint8_t peek_byte(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value) : "r"(segment), "r"(static_cast<uint32_t>(offset)) : "memory");
    return value;
}

inline uint16_t peek_word(uint16_t segment, uint16_t offset)
{
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value) : "r"(segment), "r"(static_cast<uint32_t>(offset)) : "memory");
    return value;
}

inline void poke_word(uint16_t segment, uint16_t offset, uint16_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%2)"
                 : : "r"(segment), "r"(value), "r"(static_cast<uint32_t>(offset)) : "memory");
}

// The exit routines registered through pc.h, newest first.
void run_exit_routines();

// A software interrupt straight to the vector table's entry, bypassing
// nothing: hooks see it as any other INT.
void far_interrupt(uint8_t number, CpuFrame& frame);

#endif
