// The four memory routines gcc calls even in freestanding code (structure
// copies and clears), as string instructions. gcc -m16 passes arguments as
// 32-bit words; the data segment keeps every address below 64 KiB.
    .code16
    .macro ROUTINE name
    .section .text.\name, "ax"
    .globl \name
\name:
    .endm

// void* memcpy(void* to, const void* from, size_t n)
    ROUTINE memcpy
    pushl %esi
    pushl %edi
    movl 12(%esp), %edi
    movl 16(%esp), %esi
    movl 20(%esp), %ecx
    movl %edi, %eax
    rep movsb
    popl %edi
    popl %esi
    retl

// void* memmove(void* to, const void* from, size_t n)
    ROUTINE memmove
    pushl %esi
    pushl %edi
    movl 12(%esp), %edi
    movl 16(%esp), %esi
    movl 20(%esp), %ecx
    movl %edi, %eax
    cmpw %si, %di
    jbe 1f
    // Overlapping upwards: copy from the end.
    addw %cx, %si
    addw %cx, %di
    decw %si
    decw %di
    std
    rep movsb
    cld
    jmp 2f
1:  rep movsb
2:  popl %edi
    popl %esi
    retl

// void* memset(void* to, int value, size_t n)
    ROUTINE memset
    pushl %edi
    movl 8(%esp), %edi
    movl 12(%esp), %eax
    movl 16(%esp), %ecx
    rep stosb
    movl 8(%esp), %eax
    popl %edi
    retl

// int memcmp(const void* a, const void* b, size_t n)
    ROUTINE memcmp
    pushl %esi
    pushl %edi
    movl 12(%esp), %esi
    movl 16(%esp), %edi
    movl 20(%esp), %ecx
    xorl %eax, %eax
    jcxz 1f
    repe cmpsb
    je 1f
    movzbl -1(%esi), %eax
    movzbl %es:-1(%edi), %edx
    subl %edx, %eax
1:  popl %edi
    popl %esi
    retl

    .section .note.GNU-stack, "", @progbits
