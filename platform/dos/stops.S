// The program's own answers to DOS's INT 23h (Ctrl-C, Ctrl-Break) and INT 24h (a critical
// error), which dos::catchstops (int21.cpp) puts in place. DOS calls them from within one of
// the program's INT 21h calls, with DS its own: each keeps every register but the answer.
        .code16
        .text
        .globl  dosbreak, doscritical, dosstop

// Notes the stop and returns with IRET, which has DOS carry on with the call it was in: the run
// stops at its next record boundary, where the program looks at dosstop.
dosbreak:
        movb    $1, %cs:dosstop
        iret

// Answers Fail (3): the call that met the error returns with the carry flag set, and the
// program's own error path reports it.
doscritical:
        movb    $3, %al
        iret

        .bss
dosstop:
        .byte   0

        .section .note.GNU-stack, "", @progbits
