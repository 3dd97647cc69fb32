// The two crossings between the program's C++ code and the rest of the
// machine, both built around one register record (CpuFrame in
// real_mode.h: AX BX CX DX SI DI DS ES FLAGS, a 16-bit word each).
//
// dos_far_call: an INT done by hand (PUSHF, CLI, CALL FAR) to any far
// address, so that a call goes through whatever the vector table holds and
// a hook can pass a call on to the handler it replaced.
//
// vector_entry_N: what the vector table points at for a handler of the
// program's. It saves everything, gives the C++ code its segments, its stack
// and a clear direction flag, hands the registers to dos_interrupt_entry and
// returns with IRET.
    .code16
    .text

    // The stack pointer at the newest call out of the program. An interrupt
    // that arrives on somebody else's stack (DOS's, the BIOS's, a child
    // program's) continues below it, leaving room for what the callee has
    // pushed onto ours before it switched away.
    .data
    .balign 4
    .globl foreign_call_sp
foreign_call_sp:
    .long __stack_top
    .text

    .set CALLEE_PUSH_ROOM, 256

// void dos_far_call(CpuFrame* frame, uint32_t target)
    .globl dos_far_call
    .section .text.dos_far_call, "ax"
dos_far_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl foreign_call_sp
    pushl 12(%ebp)              // the target, as offset and segment
    pushl 8(%ebp)               // the frame
    movl %esp, foreign_call_sp
    movl 8(%ebp), %ebx
    movw 0(%ebx), %ax
    movw 4(%ebx), %cx
    movw 6(%ebx), %dx
    movw 8(%ebx), %si
    movw 10(%ebx), %di
    pushw 12(%ebx)
    pushw 14(%ebx)
    movw 2(%ebx), %bx
    popw %es
    popw %ds
    pushfw
    cli
    lcallw *6(%esp)
    // Back with the callee's answer in the registers and its flags.
    pushfw
    pushw %ds
    pushw %es
    pushw %bx
    movw %cs:data_segment, %bx
    movw %bx, %ds
    movw %bx, %es
    movzwl %sp, %esp
    cld
    movl 8(%esp), %ebx          // the frame
    movw %ax, 0(%ebx)
    popw 2(%ebx)
    movw %cx, 4(%ebx)
    movw %dx, 6(%ebx)
    movw %si, 8(%ebx)
    movw %di, 10(%ebx)
    popw 14(%ebx)
    popw 12(%ebx)
    popw 16(%ebx)
    addl $8, %esp
    popl foreign_call_sp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

// Offsets into what the entry pushes on the interrupted stack.
    .set SAVED_FS, 0
    .set SAVED_ES, 2
    .set SAVED_DS, 4
    .set SAVED_EDI, 6
    .set SAVED_ESI, 10
    .set SAVED_EBX, 22
    .set SAVED_EDX, 26
    .set SAVED_ECX, 30
    .set SAVED_EAX, 34
    .set SAVED_SLOT, 38
    .set SAVED_FLAGS, 44

    .section .text.vector_entries, "ax"
    .macro VECTOR_ENTRY n
    .globl vector_entry_\n
vector_entry_\n:
    pushw $\n
    jmp vector_entry_common
    .endm
    VECTOR_ENTRY 0
    VECTOR_ENTRY 1
    VECTOR_ENTRY 2
    VECTOR_ENTRY 3
    VECTOR_ENTRY 4
    VECTOR_ENTRY 5
    VECTOR_ENTRY 6
    VECTOR_ENTRY 7

vector_entry_common:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    movw %ss, %dx
    movw %sp, %cx
    movw %cs:data_segment, %ax
    movw %ax, %ds
    movw %ax, %es
    cmpw %ax, %dx
    je 1f
    movw %ax, %ss
    movl foreign_call_sp, %esp
    subl $CALLEE_PUSH_ROOM, %esp
    jmp 2f
1:  movzwl %sp, %esp
2:  cld
    pushw %dx                   // the interrupted SS:SP
    pushw %cx
    movw %dx, %fs
    movzwl %cx, %ebx
    // The CpuFrame, built from the saved registers.
    pushw %fs:SAVED_FLAGS(%ebx)
    pushw %fs:SAVED_ES(%ebx)
    pushw %fs:SAVED_DS(%ebx)
    pushw %fs:SAVED_EDI(%ebx)
    pushw %fs:SAVED_ESI(%ebx)
    pushw %fs:SAVED_EDX(%ebx)
    pushw %fs:SAVED_ECX(%ebx)
    pushw %fs:SAVED_EBX(%ebx)
    pushw %fs:SAVED_EAX(%ebx)
    movl %esp, %eax
    pushl %eax
    movzwl %fs:SAVED_SLOT(%ebx), %eax
    pushl %eax
    calll dos_interrupt_entry
    addl $8, %esp
    // The answer goes back into the saved registers: IRET and the pops
    // below hand it to the caller.
    movw 20(%esp), %fs
    movzwl 18(%esp), %ebx
    popw %fs:SAVED_EAX(%ebx)
    popw %fs:SAVED_EBX(%ebx)
    popw %fs:SAVED_ECX(%ebx)
    popw %fs:SAVED_EDX(%ebx)
    popw %fs:SAVED_ESI(%ebx)
    popw %fs:SAVED_EDI(%ebx)
    popw %fs:SAVED_DS(%ebx)
    popw %fs:SAVED_ES(%ebx)
    popw %fs:SAVED_FLAGS(%ebx)
    popw %cx
    popw %dx
    movw %dx, %ss
    movzwl %cx, %esp
    popw %fs
    popw %es
    popw %ds
    popal
    addw $2, %sp
    iret

    .section .note.GNU-stack, "", @progbits
