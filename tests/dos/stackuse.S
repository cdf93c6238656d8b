// STACKUSE.COM FROM: run after DIRTY.COM and another .COM program in the same memory, prints in
// hex the lowest offset at or above FROM (hex, the end of that program's data) that no longer
// holds DIRTY.COM's pattern: the deepest point its stack reached.
        .code16
        .text
        .globl _start
_start:
        cld
        movw    $0x81, %si      // the command tail
        call    blanks
        call    readhex
scan:
        cmpb    $0xa5, (%bx)    // from FROM up to the first byte the stack wrote
        jne     found
        incw    %bx
        jmp     scan
found:
        movw    %bx, %di
        call    puthex
        movw    $0x4c00, %ax
        int     $0x21

#include "com.inc"

        .section .note.GNU-stack, "", @progbits
