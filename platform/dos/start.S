// Start-up code of VCOMPILE.COM. DOS loads the file at offset 0x100 of one segment, with
// CS = DS = ES = SS and SP near the top of the segment, and jumps to its first byte: _start,
// which the linker script places first.
        .code16
        .section .startup, "ax", @progbits
        .globl _start
_start:
        // The compiled code addresses the stack through ESP and EBP: clear their top halves,
        // which DOS leaves as it found them.
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        // The stack must not reach down into the uninitialised data.
        cmpw    $__stack_floor, %sp
        jb      nomemory
        // DOS does not clear memory: the uninitialised data holds whatever the program before
        // left there, so it is zeroed here.
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   dosmain         // returns the exit status in AL
        movb    $0x4c, %ah
        int     $0x21

nomemory:
        movw    $memorymsg, %dx
        movb    $0x09, %ah      // print the text up to its "$"
        int     $0x21
        movw    $0x4c01, %ax
        int     $0x21

memorymsg:
        .ascii  "Error! Not enough memory\r\n$"

        .section .note.GNU-stack, "", @progbits
