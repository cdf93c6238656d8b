// OLDCPU.COM 86|286|386: stays resident with an INT 3 handler that does what PUSHF does on that
// processor: it pushes FLAGS with bits 12-15 set (8086, 80186), clear (80286 in real mode) or as
// they are (386). A test replaces each PUSHF (9Ch) of a program's processor check with INT 3
// (CCh), one byte as well, to run the check as on that processor. Each run stays resident
// again, and the last one answers.
        .code16
        .text
        .globl _start
_start:
        jmp     transient

        .p2align 1
andmask: .word  0xffff
ormask:  .word  0

// INT 3 leaves IP, CS and FLAGS on the stack; PUSHF would have left FLAGS alone. The frame moves
// down one word, and the word it leaves on top of the caller's stack is FLAGS as the processor
// would push them.
pushflags:
        subw    $2, %sp
        pushw   %bp
        movw    %sp, %bp        // 4(%bp): IP, 6: CS, 8: FLAGS
        pushw   %ax
        movw    4(%bp), %ax
        movw    %ax, 2(%bp)
        movw    6(%bp), %ax
        movw    %ax, 4(%bp)
        movw    8(%bp), %ax
        movw    %ax, 6(%bp)
        andw    %cs:andmask, %ax
        orw     %cs:ormask, %ax
        movw    %ax, 8(%bp)
        popw    %ax
        popw    %bp
        iret

transient:
        movw    $0x81, %si
skip:
        lodsb
        cmpb    $' ', %al
        je      skip
        cmpb    $'8', %al
        jne     not86
        movw    $0xf000, ormask
        jmp     hook
not86:
        cmpb    $'2', %al
        jne     hook
        movw    $0x0fff, andmask
hook:
        movw    $pushflags, %dx
        movw    $0x2503, %ax
        int     $0x21
        movw    $transient, %dx
        jmp     stay

#include "com.inc"

        .section .note.GNU-stack, "", @progbits
