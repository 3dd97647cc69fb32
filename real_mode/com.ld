/* TOLVAR.COM, tiny model: one 64 KiB segment holding the PSP, code, data,
   heap and stack; DOS loads the file at offset 100h. Any section not named
   here fails the link (--orphan-handling=error), so a static destructor
   table or anything else the start-up would not run shows at build time. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

/* What the doors really use, measured by the memory probe over the DOSBox
   sessions of tests/real_mode/dosbox_memory_test.py (a full catalogue, a 52-line
   DOOR.SYS, PCBOARD.SYS and its write-back, the sysop's F5 shell, the
   caller's line and the timer interrupting throughout, the Pinnwand's
   session): the stack at most 1584 bytes (the Pinnwand; the reading room
   1540, 2016 before the stack alignment of real_mode/compile_flags.txt), the heap at most 2608 (the 2048-byte work buffer and DOOR.SYS's
   field copies; with PCBOARD.SYS, its image and the write-back's copy of
   the old file, 2328). Each reservation is 4 KiB: 2.5 KiB over the stack's
   use for drivers and resident programs whose handlers run on this stack
   when they chain from the door's, 1.5 KiB over the heap's for longer drop
   files. The test fails once a use comes within 1 KiB of either. The heap
   has all the segment leaves; HEAP_MINIMUM is only the least the link
   accepts. */
STACK_SIZE = 0x1000;
HEAP_MINIMUM = 0x1000;

SECTIONS
{
    .image 0x100 : {
        *(.startup)
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(2);
        __bss_end = .;
    }
    __heap_start = __bss_end;
    __stack_top = 0xFFFE;
    __heap_end = __stack_top - STACK_SIZE;
    ASSERT(__heap_start + HEAP_MINIMUM <= __heap_end,
           "TOLVAR.COM: code, data, heap and stack do not fit one 64 KiB segment")

    /* The linker's own tables stay empty in a static real-mode image. */
    /DISCARD/ : { *(.rel.*) *(.got .got.*) *(.iplt) *(.igot.*) *(.comment) *(.note .note.*) *(.eh_frame*) *(.debug*) *(.symtab) *(.strtab) *(.shstrtab) }
}
