"""The processor check, which DOSBox, always a 386 or later, cannot fail by itself: everything
VCOMPILE.COM runs before the check's end must be 8086 code, and the check must refuse an 8086
and an 80286 with "Error! This program needs a 386 or later" and ERRORLEVEL 1, writing nothing.
For that each PUSHF of the check is replaced by INT 3, which OLDCPU.COM answers as PUSHF would
on the processor named; answered as on a 386, the same program must run as the Linux build."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

import cases
import dosbox
import stack

# First bytes of what an 8086 cannot run: the operand- and address-size prefixes, the two-byte
# opcodes, and the 80186's and 80286's additions (PUSHA, POPA, BOUND, ARPL, PUSH and IMUL with an
# immediate, INS, OUTS, shifts by an immediate, ENTER, LEAVE).
NOT8086 = {0x66, 0x67, 0x0F, 0x60, 0x61, 0x62, 0x63, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E,
           0x6F, 0xC0, 0xC1, 0xC8, 0xC9}


def instructions(elf, start, stop):
    """(address, bytes, text) of each instruction from start up to stop."""
    listing = subprocess.run(["objdump", "-d", "-m", "i8086", f"--start-address={start}",
                              f"--stop-address={stop}", elf], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    out = []
    for line in listing.splitlines():
        m = re.match(r"^\s+([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$", line)
        if m:
            out.append((int(m.group(1), 16), bytes.fromhex(m.group(2)), m.group(3).strip()))
    return out


def main():
    parser = dosbox.arguments(argparse.ArgumentParser(description=__doc__))
    parser.add_argument("--oldcpu", required=True, help="OLDCPU.COM")
    parser.add_argument("--elf", required=True, help="VCOMPILE.ELF")
    parser.add_argument("--examples", required=True, help="the examples folder")
    args = dosbox.parse(parser)
    start, check, end = (stack.symbol(args.elf, s) for s in ("_start", "cpucheck", "cpuchecked"))
    failed = 0
    code = instructions(args.elf, start, end)
    newer = [f"{at:04x}: {text}" for at, raw, text in code if raw[0] in NOT8086]
    for line in newer:
        print(f"not 8086 code before the processor check's end: {line}")
    failed += bool(newer)
    with open(args.com, "rb") as f:
        com = bytearray(f.read())
    pushfs = [at for at, raw, _ in code if at >= check and raw == b"\x9c"]
    for at in pushfs:
        com[at - 0x100] = 0xCC
    if len(pushfs) < 2:
        print(f"{len(pushfs)} PUSHF in the processor check")
        failed += 1
    shop = cases.examples(args.examples)
    cpus = ("86", "286", "386")
    work = tempfile.mkdtemp(prefix="vdos-")
    try:
        patched = os.path.join(work, "VC86.COM")
        with open(patched, "wb") as f:
            f.write(com)
        want = dosbox.linux(os.path.abspath(args.vcompile), shop, work)
        got, took = dosbox.dosbox(patched, args.dirty, [shop] * len(cpus), work, (args.oldcpu,),
                                  lambda name: ([f"\\OLDCPU.COM {cpus[int(name[1:])]}"], []))
        refused = (b"Error! This program needs a 386 or later\r\n", 1, shop)
        for cpu, dos in zip(cpus, got):
            found = dosbox.differences(want if cpu == "386" else refused, dos)
            failed += dosbox.verdict(f"PUSHF answered as on an {cpu}", found)
        print(f"{len(code)} instructions before the check's end, {len(pushfs)} PUSHF in it; "
              f"DOSBox session of {took:.1f} s; {failed} failed")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
