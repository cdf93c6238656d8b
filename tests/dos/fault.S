// FAULT.COM MODE FUNC N: stays resident and watches INT 21h for the Nth call of function FUNC
// (both hex; for 3Fh and 40h only calls on a file's handle, 5 or above, count), then once:
//   C  raises INT 23h before the call goes on, as DOS does on a Ctrl-C or Ctrl-Break;
//   E  raises INT 24h as for a drive not ready, and on Fail (3) returns from the call with the
//      carry flag set and error 53h; on Abort (2) ends the program, status 0, as DOS does; on
//      Ignore or Retry lets the call go on;
//   O  nothing: disarmed.
// Where the program has not put in an answer of its own (the vector points outside its
// segment), it ends the program with status 0 instead, as MS-DOS's own answers do (DOSBox's would
// ask at a keyboard that a test does not have). Run again, it sets the copy already resident
// instead of staying a second time.
        .code16
        .text
        .globl _start
_start:
        jmp     transient

        .p2align 1
old21:  .word   0, 0            // offset, segment of the INT 21h handler before
count:  .word   0               // calls to come until the one that fails
mode:   .byte   0               // 'C', 'E', or 0 when disarmed
func:   .byte   0
device: .word   0               // a block device's header, for INT 24h: attribute 0

hook21:
        cmpw    $0xfa57, %ax    // FAULT.COM asking for the resident copy
        je      whoami
        cmpb    $0, %cs:mode
        je      pass
        cmpb    %cs:func, %ah
        jne     pass
        cmpb    $0x3f, %ah
        je      byhandle
        cmpb    $0x40, %ah
        jne     counted
byhandle:
        cmpw    $5, %bx
        jb      pass
counted:
        decw    %cs:count
        jnz     pass
        pushw   %bp
        movw    %sp, %bp        // 2(%bp): the caller's IP, 4: its CS
        pushw   %ds
        pushw   %si
        pushw   %ax
        xorw    %si, %si
        movw    %si, %ds
        movw    $0x23 * 4 + 2, %si
        cmpb    $'C', %cs:mode
        je      1f
        movw    $0x24 * 4 + 2, %si
1:      movw    4(%bp), %ax
        cmpw    (%si), %ax      // the vector's segment: the caller's own answer?
        popw    %ax
        popw    %si
        popw    %ds
        popw    %bp
        jne     dosdefault
        pushw   %ax
        movb    %cs:mode, %al
        movb    $0, %cs:mode
        cmpb    $'C', %al
        popw    %ax
        jne     critical
        int     $0x23
        jmp     pass

dosdefault:
        movb    $0, %cs:mode
        movw    $0x4c00, %ax    // DOS's own answer: the program ends, with status 0
        jmp     pass

critical:
        pushw   %ax
        pushw   %di
        pushw   %bp
        pushw   %si
        movw    $0x3902, %ax    // a write (bit 0); Fail, Retry, Ignore allowed; drive C:
        movw    $2, %di         // drive not ready
        movw    %cs, %bp
        movw    $device, %si
        int     $0x24
        popw    %si
        popw    %bp
        popw    %di
        cmpb    $3, %al
        je      failed
        cmpb    $2, %al
        popw    %ax
        jne     pass
        movw    $0x4c00, %ax    // Abort
        jmp     pass
failed:
        popw    %ax
        movw    $0x53, %ax      // fail on INT 24h
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)      // the caller's carry flag
        popw    %bp
        iret

whoami:
        pushw   %cs
        popw    %es
        movw    $0x57fa, %ax
        iret

pass:
        ljmpw   *%cs:old21

// What stays resident ends here.
transient:
        cld
        movw    $0x81, %si
        call    blanks
        lodsb
        andb    $0xdf, %al      // upper case
        cmpb    $'O', %al
        jne     armed
        xorb    %al, %al
armed:
        movb    %al, %dl        // mode
        call    blanks
        call    readhex
        movb    %bl, %dh        // func
        call    blanks
        call    readhex         // count
        movw    $0xfa57, %ax
        int     $0x21
        cmpw    $0x57fa, %ax
        jne     install
        call    setup           // into the resident copy at ES
        movw    $0x4c00, %ax
        int     $0x21

install:
        pushw   %cs
        popw    %es
        call    setup
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, old21
        movw    %es, old21 + 2
        movw    $hook21, %dx
        movw    $0x2521, %ax
        int     $0x21
        movw    $transient, %dx
        jmp     stay

// Stores mode DL, function DH and count BX in the copy at ES.
setup:
        movb    %dl, %es:mode
        movb    %dh, %es:func
        movw    %bx, %es:count
        ret

#include "com.inc"

        .section .note.GNU-stack, "", @progbits
