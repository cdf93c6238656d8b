"""How deep VCOMPILE.COM's stack goes in DOSBox, on the examples and on numbers that take the
real conversion's longest path: it must stay above the floor below which the linker script
places data (__stack_floor). DIRTY.COM fills the memory first; STACKUSE.COM then finds the
lowest byte above the data that VCOMPILE.COM changed."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import cases
import corpus
import dosbox


def symbol(elf, name):
    """The address of the symbol name in the linked program."""
    for line in subprocess.run(["nm", elf], stdout=subprocess.PIPE, text=True,
                               check=True).stdout.splitlines():
        parts = line.split()
        if parts[-1] == name:
            return int(parts[0], 16)
    return sys.exit(f"{elf}: no {name}")


def main():
    parser = dosbox.arguments(argparse.ArgumentParser(description=__doc__))
    parser.add_argument("--stackuse", required=True, help="STACKUSE.COM")
    parser.add_argument("--elf", required=True, help="VCOMPILE.ELF")
    args = dosbox.parse(parser)
    numbers = b"".join(b"x\r\ny\r\n%s\r\n%s\r\n&\r\n" % (n.encode(), n.encode()[::-1])
                       for n in corpus.NUMBERS)
    shop = {**cases.examples(os.path.join(os.path.dirname(__file__), "../../examples")),
            "SHIPPERS.CTL": numbers}
    work = tempfile.mkdtemp(prefix="vdos-")
    try:
        root = os.path.join(work, "c")
        dosbox.lay(root, {"RES/": b""})
        dosbox.lay(os.path.join(root, "SHOP"), shop)
        for com in (args.com, args.dirty, args.stackuse):
            shutil.copy(com, os.path.join(root, os.path.basename(com).upper()))
        end, bottom = symbol(args.elf, "__bss_end"), symbol(args.elf, "__stack_floor")
        dosbox.session(root, ["c:", "cd SHOP", "\\DIRTY.COM", "\\VCOMPILE.COM > \\RES\\RUN.OUT",
                              f"\\STACKUSE.COM {end:04X} > \\RES\\STACK.TXT"], work)
        with open(os.path.join(root, "RES", "STACK.TXT")) as f:
            low = int(f.read().strip(), 16)
        with open(os.path.join(root, "RES", "RUN.OUT"), "rb") as f:
            done = f.read().endswith(b"| Done\r\n")
        top = 0xFFFE
        print(f"the stack reached {low:#06x}: {top - low} bytes used; the data ends at {end:#06x}"
              f", {bottom - end} bytes below the floor the linker keeps, {bottom:#06x}; the run "
              f"{'completed' if done else 'did not complete'}")
        return 0 if done and low >= bottom else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
