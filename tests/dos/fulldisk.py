"""A disk that fills up while VCOMPILE.COM writes: on a 360 KB floppy image in DOSBox, formatted
here, a catalog whose records do not fit. The run must say "Error! Can't write VARNOOK.CAT" and
end with status 1, and what reached the disk must be the start of the Linux build's file.
DOSBox's folders on the host take every write, even one the host's disk refuses: only its own
disk images run out of room. But those ignore the write of no bytes that cuts a DOS file short
(the cut back to the last whole record is tested by room.py): where the file then ends in part
of a record, the report must say so, "Error! Can't cut back VARNOOK.CAT", and must not where it
ends in whole records."""

import argparse
import os
import shutil
import struct
import sys
import tempfile

import cases
import dosbox


def floppy(path):
    """Writes an empty FAT12 floppy of 360 KB: 720 sectors of 512 bytes, clusters of 2 sectors,
    2 FATs of 2 sectors, 112 root entries."""
    sector = 512
    boot = bytearray(sector)
    boot[0:3] = b"\xeb\x3c\x90"
    boot[3:11] = b"VARNOOK "
    struct.pack_into("<HBHBHHBHHHI", boot, 11, sector, 2, 1, 2, 112, 720, 0xFD, 2, 9, 2, 0)
    boot[510:512] = b"\x55\xaa"
    fat = bytearray(2 * sector)
    fat[0:3] = b"\xfd\xff\xff"
    image = bytes(boot) + bytes(fat) * 2
    with open(path, "wb") as f:
        f.write(image + bytes(720 * sector - len(image)))


def main():
    parser = dosbox.arguments(argparse.ArgumentParser(description=__doc__))
    args = dosbox.parse(parser)
    shop = {"CATALOG.CTL": cases.items(1000, 10, 8), "PAYMETH.CTL": b"", "SHIPPERS.CTL": b""}
    work = tempfile.mkdtemp(prefix="vdos-")
    try:
        want = dosbox.linux(os.path.abspath(args.vcompile), shop, work)[2]["VARNOOK.CAT"]
        root = os.path.join(work, "c")
        dosbox.lay(root, {**shop, "RES/": b""})
        shutil.copy(args.com, os.path.join(root, "VCOMPILE.COM"))
        floppy(os.path.join(work, "A.IMG"))
        run = [f"imgmount a \"{os.path.join(work, 'A.IMG')}\" -t floppy", "c:",
               "copy CATALOG.CTL a:", "copy PAYMETH.CTL a:", "copy SHIPPERS.CTL a:", "a:",
               "c:\\VCOMPILE.COM > c:\\RES\\RUN.OUT"]
        run += [f"IF ERRORLEVEL {n} ECHO {n}> c:\\RES\\RUN.{n}" for n in dosbox.LEVELS]
        run += ["copy a:VARNOOK.CAT c:\\RES\\LEFT.CAT", "c:"]
        took = dosbox.session(root, run, work)
        res = os.path.join(root, "RES")
        with open(os.path.join(res, "RUN.OUT"), "rb") as f:
            report = f.read()
        left = b""
        if os.path.exists(os.path.join(res, "LEFT.CAT")):
            with open(os.path.join(res, "LEFT.CAT"), "rb") as f:
                left = f.read()
        status = dosbox.status(res, "RUN")
        expected = (b"\r\nVarnook Compiler v1.0\r\n\r\n| Compiling CATALOG.CTL\r\n"
                    b"Error! Can't write VARNOOK.CAT\r\n")
        if len(left) % 458 != 0:
            expected += b"Error! Can't cut back VARNOOK.CAT\r\n"
        print(f"DOSBox session of {took:.1f} s: status {status}, {len(left)} of the "
              f"{len(want)} bytes of VARNOOK.CAT on the full floppy; report {report!r}")
        ok = report == expected and status == 1 and 0 < len(left) < len(want)
        ok = ok and want.startswith(left)
        print("as it should be" if ok else "NOT as it should be")
        return 0 if ok else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
