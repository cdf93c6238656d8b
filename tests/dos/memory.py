"""The memory check: VCOMPILE.COM run by SHRINK.COM in a block of exactly the paragraphs it needs
(code, data, the uninitialised data and the stack, the PSP's 256 bytes included) and in one
paragraph less, with SP at 0xFFFE either way, as DOSBox starts every .COM. With enough it must
give the Linux build's report, status and bytes; with too little "Error! Not enough memory",
ERRORLEVEL 1 and no file. Neither may change a byte above its block. The figure that the
READMEs give operators, in KB, must be the need rounded up."""

import argparse
import os
import re
import shutil
import sys
import tempfile

import cases
import dosbox
import stack


def main():
    parser = dosbox.arguments(argparse.ArgumentParser(description=__doc__))
    parser.add_argument("--shrink", required=True, help="SHRINK.COM")
    parser.add_argument("--elf", required=True, help="VCOMPILE.ELF")
    parser.add_argument("--examples", required=True, help="the examples folder")
    parser.add_argument("--readme", action="append", default=[], help="a README to hold to it")
    args = dosbox.parse(parser)
    need = -(-stack.symbol(args.elf, "__stack_floor") // 16)
    failed = 0
    for readme in args.readme:
        with open(readme, encoding="utf-8") as f:
            said = re.findall(r"(\d+) KB\s+of\s+conventional\s+memory", f.read())
        if said != [str(-(-need * 16 // 1024))]:
            print(f"{readme}: says {said or 'nothing'} KB of conventional memory; the need is "
                  f"{need * 16} bytes, {-(-need * 16 // 1024)} KB")
            failed += 1
    shop = cases.examples(args.examples)
    blocks = (need, need - 1)

    def launch(name):
        return f"\\SHRINK.COM L {blocks[int(name[1:])]:X} \\VCOMPILE.COM"

    def around(name):
        return [], [f"\\SHRINK.COM C {blocks[int(name[1:])]:X} > \\RES\\{name}.TOP"]

    work = tempfile.mkdtemp(prefix="vdos-")
    try:
        want = dosbox.linux(os.path.abspath(args.vcompile), shop, work)
        got, took = dosbox.dosbox(args.com, args.dirty, [shop, shop], work, (args.shrink,),
                                  around, launch)
        refused = (b"Error! Not enough memory\r\n", 1, cases.examples(args.examples))
        for i, (paras, expect, dos) in enumerate(zip(blocks, (want, refused), got)):
            found = dosbox.differences(expect, dos)
            with open(os.path.join(work, "c", "RES", f"C{i:04d}.TOP"), "rb") as f:
                top = f.read().strip()
            if top != b"kept":
                found.append(f"memory above the block changed, from offset {top.decode()}h")
            label = f"a block of {paras} paragraphs ({paras * 16} bytes)"
            failed += dosbox.verdict(label, found)
        print(f"VCOMPILE.COM needs {need} paragraphs, {need * 16} bytes; DOSBox session of "
              f"{took:.1f} s; {failed} failed")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
