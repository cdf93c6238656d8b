// SHRINK.COM L PARAS NAME: loads the .COM program NAME 64 KiB above itself with a block of PARAS
// paragraphs (hex), as the word at offset 2 of its PSP tells, and runs it there with SP at
// 0xFFFE, as DOSBox starts every .COM whatever its block: the program must keep within its block
// or refuse to run. The memory above the block, up to the end of the segment, holds a pattern.
// SHRINK.COM C PARAS, run next in the same memory, prints "kept" when the pattern is whole, or
// else the lowest offset that changed, in hex.
        .code16
        .text
        .globl _start
_start:
        cld
        movw    $0x81, %si
        call    blanks
        lodsb
        andb    $0xdf, %al      // upper case
        movb    %al, %dl
        call    blanks
        call    readhex         // PARAS
        movw    %cs, %ax
        addw    $0x1000, %ax
        movw    %ax, %es        // the program's segment
        cmpb    $'C', %dl
        je      check

        call    blanks          // NAME, up to the first control byte or blank
        movw    %si, %dx
name:
        lodsb
        cmpb    $' ', %al
        ja      name
        movb    $0, -1(%si)
        xorw    %di, %di        // the pattern over the whole segment
        movw    $0x8000, %cx
        movw    $0xa5a5, %ax
        rep stosw
        xorw    %si, %si        // the PSP, its block then cut to PARAS
        xorw    %di, %di
        movw    $128, %cx
        rep movsw
        movw    %es, %ax
        addw    %bx, %ax
        movw    %ax, %es:2
        movw    $0x3d00, %ax
        int     $0x21
        jc      fail
        movw    %ax, %bx
        pushw   %es
        popw    %ds
        movw    $0x100, %dx
        movw    $0xff00, %cx
        movb    $0x3f, %ah
        int     $0x21
        jc      fail
        movb    $0x3e, %ah
        int     $0x21
        movw    %ds, %ax
        movw    %ax, %es
        movw    %ax, %cs:entry + 2
        cli
        movw    %ax, %ss
        movw    $0xfffe, %sp
        sti
        ljmpw   *%cs:entry      // nothing pushed: the stack is the program's own

        .p2align 1
entry:  .word   0x100, 0

fail:
        movw    $0x4cff, %ax
        int     $0x21

check:
        movw    %bx, %di
        movb    $4, %cl
        shlw    %cl, %di        // the block's end
scan:
        cmpb    $0xa5, %es:(%di)
        jne     changed
        incw    %di
        jnz     scan
        movw    $kept, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c00, %ax
        int     $0x21
changed:
        call    puthex
        movw    $0x4c00, %ax
        int     $0x21

#include "com.inc"

kept:   .ascii  "kept\r\n$"

        .section .note.GNU-stack, "", @progbits
