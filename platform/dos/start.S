// Start-up code of VCOMPILE.COM. DOS loads the file at offset 0x100 of one segment, with
// CS = DS = ES = SS and SP near the top of the segment, and jumps to its first byte: _start,
// which the linker script places first. Up to the processor check's end the code is 8086 code,
// so that an older processor gets the message instead of running wild.
        .code16
        .section .startup, "ax", @progbits
        .globl _start
_start:
        // The word at offset 2 of the PSP is the first paragraph past the block DOS gave the
        // program. Where that block ends below the top of the segment, SP goes to its end: DOS
        // may have left SP above it (DOSBox always sets 0xFFFE), and the stack must not reach
        // into memory the program does not own.
        movw    2, %ax
        movw    %cs, %bx
        subw    %bx, %ax        // paragraphs of the block, from the PSP on
        cmpw    $0x1000, %ax
        jae     cpucheck        // the whole segment
        movb    $4, %cl
        shlw    %cl, %ax        // the block's end in bytes
        cmpw    %ax, %sp
        jbe     cpucheck
        movw    %ax, %sp

        // A 386 or later: on an 8086 or 80186 bits 12-15 of FLAGS always read back as 1; on an
        // 80286 in real mode they read back as 0 once cleared, even when they were set.
cpucheck:
        pushf
        popw    %ax
        andw    $0x0fff, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xf000, %ax
        cmpw    $0xf000, %ax
        je      oldcpu
        orw     $0x7000, %ax    // IOPL and NT: only a 386 keeps any of them set
        pushw   %ax
        popf
        pushf
        popw    %ax
        testw   $0x7000, %ax
        jz      oldcpu
        andw    $0x0fff, %ax    // as DOS started the program
        pushw   %ax
        popf
cpuchecked:

        // The compiled code addresses the stack through ESP and EBP: clear their top halves,
        // which DOS leaves as it found them.
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        // Code, data, the uninitialised data and the stack must fit below SP.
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
        calll   dosmain         // the program's entry: returns the exit status in AL
        movb    $0x4c, %ah
        int     $0x21

oldcpu:
        movw    $cpumsg, %dx
        jmp     refuse
nomemory:
        movw    $memorymsg, %dx
refuse:
        movb    $0x09, %ah      // print the text up to its "$"
        int     $0x21
        movw    $0x4c01, %ax
        int     $0x21

cpumsg:
        .ascii  "Error! This program needs a 386 or later\r\n$"
memorymsg:
        .ascii  "Error! Not enough memory\r\n$"

        .section .note.GNU-stack, "", @progbits
