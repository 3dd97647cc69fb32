/* TOLVAR.COM, tiny model: one 64 KiB segment holding the PSP, code, data,
   heap and stack; DOS loads the file at offset 100h. Any section not named
   here fails the link (--orphan-handling=error), so a static destructor
   table or anything else the start-up would not run shows at build time. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

STACK_SIZE = 0x1800;
HEAP_MINIMUM = 0x1800;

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
