// VECTORS.COM: writes the 1024 bytes of the interrupt vector table to standard output, so that
// a test can tell which vectors a program left changed.
        .code16
        .text
        .globl _start
_start:
        pushw   %ds
        xorw    %dx, %dx
        movw    %dx, %ds
        movw    $1024, %cx
        movw    $1, %bx
        movb    $0x40, %ah
        int     $0x21
        popw    %ds
        movw    $0x4c00, %ax
        int     $0x21
        .section .note.GNU-stack, "", @progbits
