// char* program_path(): the path the program was started by, on the heap;
// 0 on DOS 2, or when the environment has none or the heap no room.
//
// DOS 3.0 and later put that path behind the environment's variables: after
// the empty one that ends them comes a count word (1) and the path. String
// instructions walk the far environment in a few bytes, where C++ peeks
// would cost a few hundred: the tiny model's one segment has little room.
// Run at start-up, before the program hooks any vector, so the INT 21h here
// needs none of dos_far_call's care.
    .code16
    .globl program_path
    .section .text.program_path, "ax"
program_path:
    pushl %ebx
    pushl %esi
    pushl %edi
    movw $0x3000, %ax
    int $0x21                   // AL: the major version, 0 for DOS 1
    cmpb $3, %al
    jb none
    pushw %es
    movw psp_segment, %es
    movw %es:0x2C, %bx          // the environment's segment
    testw %bx, %bx
    jz none_es
    movw %bx, %es
    xorw %di, %di
    xorb %al, %al
    movw $0xFFFF, %cx
    scasb                       // a NUL at the start: no variables at all
    je 2f
1:  repne scasb                 // to the NUL that ends a variable
    scasb                       // and one more: the empty one
    jne 1b
2:  cmpw $0, %es:(%di)          // the count
    je none_es
    addw $2, %di
    movw %di, %si               // the path
    repne scasb
    subw %si, %di               // its length with the NUL
    cmpw $1, %di
    jbe none_es
    popw %es
    movzwl %di, %edi
    pushl %edi
    calll _Z15allocate_memoryt  // void* allocate_memory(uint16_t)
    addl $4, %esp
    testl %eax, %eax
    jz done
    movw %di, %cx
    movw %ax, %di
    pushw %ds
    movw %bx, %ds
    rep movsb
    popw %ds
    jmp done
none_es:
    popw %es
none:
    xorl %eax, %eax
done:
    popl %edi
    popl %esi
    popl %ebx
    retl

    .section .note.GNU-stack, "", @progbits
