/* VCOMPILE.COM: a DOS .COM program, loaded at offset 0x100 of one 64 KiB segment that holds its
   code, its data, its uninitialised data and its stack. The start-up code comes first; the
   uninitialised data is not in the file, and the start-up code zeroes it. Linked as ELF, so that
   the program can be checked, and copied out byte for byte into the .COM file (objcopy -O
   binary): ld's own binary output keeps sections that an ELF link drops as unused, and would not
   be the program checked. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

/* Stack the program needs below the top of the segment, where DOS sets SP (0xFFFE). */
STACK = DEFINED(STACK) ? STACK : 0x2000;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.startup)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  __stack_floor = __bss_end + STACK;
  /* What a linker makes for position-independent or dynamically linked code: nothing here. */
  .got (NOLOAD) : { *(.got) *(.got.plt) *(.igot.plt) *(.iplt) }
  .rel.dyn (NOLOAD) : { *(.rel.*) }
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
ASSERT(__stack_floor <= 0xFFFE, "code, data and stack exceed the 64 KiB of a .COM")
ASSERT(SIZEOF(.got) == 0 && SIZEOF(.rel.dyn) == 0, "code that needs a GOT or relocations")
