/* TOLVAR.EXE, small model: a code segment of up to 64 KiB and, right after
   it, one 64 KiB data segment for data, heap and stack (DS = SS = ES). The
   image has no relocations: the start-up takes the data segment from SS,
   which the loader sets from the header. Data starts at offset 10h of its
   segment so that no object sits at the null address; its load address is
   given explicitly, counted from the data segment's base, since a section
   placed by alignment alone would shift every text by 16 bytes. Any section
   not named here fails the link. Code and data share offsets, each in its
   own segment, so the link does not check sections for overlap. */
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
    .code 0 : {
        *(.startup)
        *(.text .text.*)
    }
    ASSERT(SIZEOF(.code) <= 0x10000, "TOLVAR.EXE: code exceeds its 64 KiB segment")
    __code_paragraphs = (SIZEOF(.code) + 15) / 16;
    __data_base = __code_paragraphs * 16;

    .data 0x10 : AT(__data_base + 0x10) {
        *(.rodata .rodata.*)
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
        . = ALIGN(16);
    }
    __image_size = __data_base + 0x10 + SIZEOF(.data);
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
           "TOLVAR.EXE: data, heap and stack do not fit one 64 KiB segment")

    /* The linker's own tables stay empty in a static real-mode image. */
    /DISCARD/ : { *(.rel.*) *(.got .got.*) *(.iplt) *(.igot.*) *(.comment) *(.note .note.*) *(.eh_frame*) *(.debug*) *(.symtab) *(.strtab) *(.shstrtab) }
}
