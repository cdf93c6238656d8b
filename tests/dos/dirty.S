// DIRTY.COM: fills the memory of its segment above itself, up to below its stack, with a
// pattern, and exits. DOS loads the next .COM program into the same memory and does not clear
// it: that program then finds the pattern wherever it reads what it did not write first.
        .code16
        .text
        .globl _start
_start:
        cld
        movw    $end, %di
        movw    %sp, %cx
        subw    $64, %cx        // the stack's own bytes
        subw    %di, %cx
        movb    $0xa5, %al
        rep stosb
        movw    $0x4c00, %ax
        int     $0x21
end:
        .section .note.GNU-stack, "", @progbits
