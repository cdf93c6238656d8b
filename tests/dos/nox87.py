"""Fails when the linked DOS program holds an instruction of the x87 maths coprocessor, which a
386SX or 486SX without one cannot run: lists the functions that hold them."""

import re
import subprocess
import sys


def main(elf):
    # The program is 16-bit code: disassembled as such, or the listing goes astray.
    listing = subprocess.run(["objdump", "-d", "-m", "i8086", "--no-show-raw-insn", elf],
                             stdout=subprocess.PIPE, text=True, check=True).stdout
    where, found = None, {}
    for line in listing.splitlines():
        head = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if head:
            where = head.group(1)
            continue
        # Every x87 mnemonic, and no other, starts with f (fld, fstp, fnstcw, fwait...); wait too.
        insn = re.match(r"^\s+[0-9a-f]+:\s+(?:data32 |addr32 )*(f\w+|wait)\b", line)
        if insn:
            found.setdefault(where, set()).add(insn.group(1))
    if not found:
        print(f"{elf}: no x87 instruction")
        return 0
    print(f"{elf}: x87 instructions in {len(found)} functions:")
    for name, insns in sorted(found.items()):
        print(f"  {name}: {' '.join(sorted(insns))}")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
