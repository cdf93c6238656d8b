"""Outputs that run out of room part way: VCROOM.COM (VCOMPILE.COM with room for ROOM bytes in
each output, as on a disk that fills up there) in DOSBox against the Linux build under a limit of
ROOM bytes on the size of a file. Both must say "Error! Can't write", end with status 1, and cut
the file back to its last whole record: the same report, status and bytes."""

import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

import cases
import dosbox


def linux(vcompile, fileset, work, room):
    """The Linux build's run on the set, no file of it larger than room bytes."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past it fails, and says so
        resource.setrlimit(resource.RLIMIT_FSIZE, (room, room))

    folder = tempfile.mkdtemp(dir=work)
    shutil.rmtree(folder)
    dosbox.lay(folder, fileset)
    run = subprocess.run([vcompile], cwd=folder, stdout=subprocess.PIPE, check=False,
                         preexec_fn=limit)
    return run.stdout.replace(b"\n", b"\r\n"), run.returncode, dosbox.files(folder)


def main():
    parser = dosbox.arguments(argparse.ArgumentParser(description=__doc__))
    parser.add_argument("--room-com", required=True, help="VCROOM.COM")
    parser.add_argument("--room", type=int, required=True, help="the bytes it has room for")
    args = dosbox.parse(parser)
    small = cases.items(10, 5, 10)
    sets = [("a catalog that does not fit", {"CATALOG.CTL": cases.items(1000, 10, 8),
                                             "PAYMETH.CTL": small, "SHIPPERS.CTL": small}),
            ("payment methods that do not fit", {"CATALOG.CTL": cases.items(10, 10, 8),
                                                 "PAYMETH.CTL": cases.items(4000, 5, 8),
                                                 "SHIPPERS.CTL": small}),
            ("shippers that do not fit", {"CATALOG.CTL": small, "PAYMETH.CTL": small,
                                          "SHIPPERS.CTL": cases.items(5000, 5, 8)})]
    vcompile = os.path.abspath(args.vcompile)
    work = tempfile.mkdtemp(prefix="vdos-")
    try:
        got, took = dosbox.dosbox(args.room_com, args.dirty, [s for _, s in sets], work)
        failed = 0
        for (label, fileset), dos in zip(sets, got):
            want = linux(vcompile, fileset, work, args.room)
            found = dosbox.differences(want, dos)
            if want[1] != 1 or b"Error! Can't write" not in want[0]:
                found.append(f"the Linux build did not run out of room: status {want[1]}")
            for name, data in dos[2].items():
                if name.startswith("VARNOOK.") and len(data) > args.room:
                    found.append(f"{name}: {len(data)} bytes, more than the room")
            failed += dosbox.verdict(label, found)
        print(f"{len(sets)} sets in one DOSBox session of {took:.1f} s; {failed} differ")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
