// Program entry for TOLVAR.COM and TOLVAR.EXE. The C++ code is built with
// gcc -m16: 32-bit registers and pointers in real mode, so every segment
// register it relies on (DS = ES = SS) must hold the program's one data
// segment, the high word of ESP must be zero and the direction flag clear.
// Built once per model: TOLVAR_EXE for the small model (the loader sets SS
// from the header, so SS names the data segment), plain for the tiny model
// of a .COM (CS = DS = ES = SS = the PSP).
#include "real_mode/memory_probe.h"
    .code16
    .section .startup, "ax"
    .globl _start
_start:
    movw %ds, %dx               // the PSP, in both models
#ifdef TOLVAR_EXE
    movw %ss, %bx
#else
    movw %cs, %bx
#endif
    movw %bx, %cs:data_segment
    cli
    movw %bx, %ss
    movl $__stack_top, %esp
    sti
    movw %bx, %ds
    movw %bx, %es
    cld
    // bss starts out zero, as C++ expects of every static.
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
#ifdef TOLVAR_MEMORY_PROBE
    // The memory probe's build marks heap and stack, so that what is still
    // marked at exit shows how deep the stack ever went (real_mode/main.cpp).
    movw $__stack_top, %cx
    subw %di, %cx
    movb $MEMORY_PROBE_MARK, %al
    rep stosb
#endif
    movw %dx, psp_segment
    // Keep the PSP, the code and one whole 64 KiB data segment and give
    // the rest of memory back, so that the sysop's shell has room.
    movw %bx, %ax
    subw %dx, %ax
    addw $0x1000, %ax
    movw %ax, %bx
    movw %dx, %es
    movb $0x4A, %ah
    int $0x21
    movw %ds, %ax
    movw %ax, %es
    calll dos_start             // the exit status comes back in AL
    movb $0x4C, %ah
    int $0x21

    // The data segment, where an interrupt entry finds it with only CS known.
    .globl data_segment
    .balign 2
data_segment:
    .word 0

    .section .note.GNU-stack, "", @progbits
