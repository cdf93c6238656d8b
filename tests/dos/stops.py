"""Ctrl-C, Ctrl-Break and critical errors, met where DOS meets them: FAULT.COM, resident, raises
INT 23h (as DOS does on a Ctrl-C) or INT 24h (a drive not ready) at a given INT 21h call of
VCOMPILE.COM's. A Ctrl-C must stop the run at its next record boundary with whole records, the
outputs of later passes as they were, "Error! Stopped by Ctrl-C" and ERRORLEVEL 1; a critical
error must fail the call, so that the program's own message and ERRORLEVEL 1 follow. After each
run every interrupt vector must be as it was before it (VECTORS.COM writes them out)."""

import argparse
import os
import shutil
import sys
import tempfile

import cases
import dosbox

BLOCK = 4096  # the bytes of records DOS's build gathers before a write
OLD = -1


def writes(n, size):
    """The writes that n records of size bytes take."""
    per = BLOCK // size * size
    return -(-n * size // per)


def main():
    parser = dosbox.arguments(argparse.ArgumentParser(description=__doc__))
    parser.add_argument("--fault", required=True, help="FAULT.COM")
    parser.add_argument("--vectors", required=True, help="VECTORS.COM")
    args = dosbox.parse(parser)
    shop = {"CATALOG.CTL": cases.items(100, 10, 8), "PAYMETH.CTL": cases.items(10, 5, 10),
            "SHIPPERS.CTL": cases.items(10, 5, 10), **cases.OLD}
    head = b"\r\nVarnook Compiler v1.0\r\n\r\n| Compiling CATALOG.CTL\r\n"
    counts = (b"| 100 records successfully compiled in CATALOG.CTL\r\n"
              b"| Compiling PAYMETH.CTL\r\n| 10 records successfully compiled in PAYMETH.CTL\r\n"
              b"| Compiling SHIPPERS.CTL\r\n")
    last = writes(100, 458) + writes(10, 102) + writes(10, 67)
    two = 2 * (BLOCK // 458) * 458  # two catalog writes
    # (what, FAULT.COM's arguments, report, the bytes of the Linux build's catalog it holds (None:
    # all, OLD: it is as it was), the later outputs as they were)
    table = [
        ("Ctrl-C at the second catalog write", "C 40 2", head + b"Error! Stopped by Ctrl-C\r\n",
         two, True),
        ("Ctrl-C at the last write of the run", f"C 40 {last:X}",
         head + counts + b"Error! Stopped by Ctrl-C\r\n", None, False),
        ("critical error at the second catalog write", "E 40 2",
         head + b"Error! Can't write VARNOOK.CAT\r\n", two // 2, True),
        ("critical error opening the catalog", "E 3D 1",
         b"\r\nVarnook Compiler v1.0\r\n\r\nError! Can't open CATALOG.CTL\r\n", OLD, True),
        ("critical error reading the catalog", "E 3F 1",
         head + b"Error! Can't read CATALOG.CTL\r\n", 0, True),
        ("critical error creating VARNOOK.PAY", "E 3C 2",
         head + counts.split(b"| Compiling PAYMETH")[0] + b"Error! Can't create VARNOOK.PAY\r\n",
         None, True),
    ]

    def around(name):
        fault = table[int(name[1:])][1]
        return ([f"\\FAULT.COM {fault}", f"\\VECTORS.COM > \\RES\\{name}.VB"],
                [f"\\VECTORS.COM > \\RES\\{name}.VA", "\\FAULT.COM O 0 0"])

    work = tempfile.mkdtemp(prefix="vdos-")
    try:
        full = dosbox.linux(os.path.abspath(args.vcompile), shop, work)[2]
        got, took = dosbox.dosbox(args.com, args.dirty, [shop] * len(table), work,
                                  (args.fault, args.vectors), around)
        res = os.path.join(work, "c", "RES")
        failed = 0
        for i, ((what, _, report, kept, later), (dosreport, status, left)) in enumerate(
                zip(table, got)):
            found = []
            if dosreport != report:
                found.append(f"report {dosreport!r}, not {report!r}")
            if status != 1:
                found.append(f"ERRORLEVEL {status}, not 1")
            cat = left.get("VARNOOK.CAT")
            want = (cases.OLD["VARNOOK.CAT"] if kept == OLD else
                    full["VARNOOK.CAT"] if kept is None else full["VARNOOK.CAT"][:kept])
            if cat != want:
                found.append(f"VARNOOK.CAT: {None if cat is None else len(cat)} bytes, not the "
                             f"{len(want)} it should hold")
            for name in ("VARNOOK.PAY", "VARNOOK.SHP"):
                expect = cases.OLD[name] if later else full[name]
                if left.get(name) != expect:
                    found.append(f"{name}: not {'as it was' if later else 'compiled whole'}")
            with open(os.path.join(res, f"C{i:04d}.VB"), "rb") as f, \
                    open(os.path.join(res, f"C{i:04d}.VA"), "rb") as g:
                before, after = f.read(), g.read()
            moved = [n for n in range(256) if before[4 * n:4 * n + 4] != after[4 * n:4 * n + 4]]
            if len(before) != 1024 or moved:
                found.append("interrupt vectors left changed: "
                             + " ".join(f"{n:02X}h" for n in moved))
            failed += dosbox.verdict(what, found)
        print(f"{len(table)} cases in one DOSBox session of {took:.1f} s; {failed} failed")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
