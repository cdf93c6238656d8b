// STACKUSE.COM FROM: run after DIRTY.COM and another .COM program in the same memory, prints in
// hex the lowest offset at or above FROM (hex, the end of that program's data) that no longer
// holds DIRTY.COM's pattern: the deepest point its stack reached.
        .code16
        .text
        .globl _start
_start:
        movw    $0x81, %si      // the command tail
        xorw    %bx, %bx
        cld
parse:
        lodsb
        cmpb    $' ', %al
        je      parse
hex:
        subb    $'0', %al
        cmpb    $9, %al
        jbe     add
        subb    $'A' - '0' - 10, %al
        cmpb    $10, %al
        jb      scan
        cmpb    $15, %al
        ja      scan
add:
        shlw    $4, %bx
        orb     %al, %bl
        lodsb
        jmp     hex
scan:
        cmpb    $0xa5, (%bx)    // from FROM up to the first byte the stack wrote
        jne     found
        incw    %bx
        jmp     scan
found:
        movw    $4, %cx
digit:
        rolw    $4, %bx
        movb    %bl, %dl
        andb    $0x0f, %dl
        addb    $'0', %dl
        cmpb    $'9', %dl
        jbe     put
        addb    $'A' - '9' - 1, %dl
put:
        movb    $0x02, %ah
        int     $0x21
        loop    digit
        movw    $0x4c00, %ax
        int     $0x21
        .section .note.GNU-stack, "", @progbits
