#!/usr/bin/env python3
"""Reads what vdump --csv and vdump --json write with Python's own csv and json modules, and
checks every field against the bytes of the compiled file, decoded here from offsets written
out anew: the shipped examples, generated files of any bytes at all, and a cut-short file.

usage: vdump_readback.py VDUMP VCOMPILE EXAMPLES
"""

import csv
import io
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

VDUMP, VCOMPILE, EXAMPLES = map(os.path.abspath, sys.argv[1:4])

# Each kind: its record size and its fields in the order of the columns, as
# (name, how, offset, width), how being t(ext), i(nteger) or r(eal).
KINDS = {
    "cat": (458, [("itemnr", "i", 456, 2), ("catagory", "t", 61, 21), ("desc", "t", 0, 61),
                  ("price", "r", 448, 4), ("weight", "r", 452, 4)]
            + [("note%d" % k, "t", 82 + 61 * k, 61) for k in range(6)]),
    "pay": (102, [("paymethod", "t", 0, 61), ("clearbd", "i", 61, 2), ("cardfmt", "t", 63, 31),
                  ("creditlimit", "r", 94, 4), ("cardfee", "r", 98, 4)]),
    "shp": (67, [("method", "t", 0, 51), ("pricea", "r", 51, 4), ("weighta", "r", 59, 4),
                 ("priceb", "r", 55, 4), ("weightb", "r", 63, 4)]),
}

# The shop's screen shows the control bytes 1-31 and 127 as these; the rest as code page 437.
GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def shown(raw):
    """A text field as the table shows it: its bytes up to the first NUL, as characters."""
    raw = raw.split(b"\0")[0]
    return "".join(GLYPHS[b] if b < 32 else "⌂" if b == 127 else bytes([b]).decode("cp437")
                   for b in raw)


def exact(bits):
    """The exact value of the finite 32-bit real of bits without its sign."""
    e, m = (bits >> 23) & 0xFF, bits & 0x7FFFFF
    return Fraction(m, 2**149) if e == 0 else Fraction(m | 0x800000) * Fraction(2)**(e - 150)


def decade(x):
    """The m with 10**m <= x < 10**(m + 1), for x > 0."""
    m = len(str(x.numerator)) - len(str(x.denominator))
    while Fraction(10)**m > x:
        m -= 1
    while Fraction(10)**(m + 1) <= x:
        m += 1
    return m


def nearest(x, mag):
    """True when the 32-bit real of magnitude bits mag is the nearest one to x >= 0, ties to
    even."""
    lo = (exact(mag - 1) + exact(mag)) / 2 if mag else Fraction(0)
    hi = (exact(mag) + exact(mag + 1)) / 2
    return lo < x < hi or (mag % 2 == 0 and x in (lo, hi)) or (mag == 0 and x == 0)


def checkreal(text, bits, where):
    """text spells the real of bits: by name when it is not finite; otherwise a decimal that
    reads back to it, of the fewest significant digits that do."""
    mag, neg = bits & 0x7FFFFFFF, bits >> 31
    if mag >= 0x7F800000:
        sign = "-" if neg else ""
        want = (sign + "inf" if mag == 0x7F800000 else sign + "nan" if mag == 0x7FC00000
                else "nan(0x%08X)" % bits)
        assert text == want, (where, text, want)
        return
    assert text.startswith("-") == bool(neg), (where, text, hex(bits))
    x = abs(Fraction(text))
    assert nearest(x, mag), (where, text, hex(bits))
    if x == 0:
        assert text in ("0", "-0"), (where, text)
        return
    # No longer than the shortest scientific form that reads back: the fewest digits with
    # which some decimal rounds to bits, and an exponent of at least two digits.
    for digits in range(1, 10):
        q = decade(x) - digits + 1
        down = (x / Fraction(10)**q).numerator // (x / Fraction(10)**q).denominator
        found = [n for n in (down, down + 1) if nearest(n * Fraction(10)**q, mag)]
        if found:
            e = decade(found[0] * Fraction(10)**q)
            break
    shortest = neg + digits + (digits > 1) + 2 + max(2, len(str(abs(e))))
    assert len(text) <= shortest, (where, text, "longer than", shortest)


class num(str):
    """A JSON number's text, told apart from a JSON string's."""


def loadjson(raw):
    return json.loads(raw.decode("utf-8"), parse_float=num, parse_int=num)


def check(path, kind, data):
    """Runs vdump --csv and --json on the file at path of the given bytes and kind, and checks
    both field by field; returns the two outcomes."""
    size, fields = KINDS[kind]
    names = [f[0] for f in fields]
    whole = len(data) // size
    csvrun = subprocess.run([VDUMP, "--csv", "--type", kind, path], capture_output=True)
    jsonrun = subprocess.run([VDUMP, "--json", "--type", kind, path], capture_output=True)
    raw = csvrun.stdout
    # Every row, and nothing else, ends in CR LF: texts never hold a line end.
    assert raw.endswith(b"\r\n") and raw.count(b"\r\n") == whole + 1, path
    assert raw.count(b"\n") == raw.count(b"\r") == whole + 1, path
    rows = list(csv.reader(io.StringIO(raw.decode("utf-8"), newline=""), strict=True))
    assert rows[0] == names, (path, rows[0])
    assert len(rows) == whole + 1, path
    doc = loadjson(jsonrun.stdout)
    assert list(doc) == ["file", "kind", "recordsize", "records"], path
    assert (doc["file"], doc["kind"], doc["recordsize"]) == (path, kind, num(size)), path
    assert len(doc["records"]) == whole, path
    for i in range(whole):
        rec = data[i * size:(i + 1) * size]
        obj = doc["records"][i]
        assert list(obj) == names, (path, i)
        for col, (name, how, off, width) in enumerate(fields):
            cell, value = rows[i + 1][col], obj[name]
            where = "%s record %d %s" % (path, i + 1, name)
            if how == "t":
                want = shown(rec[off:off + width])
                assert cell == want and value == want and type(value) is str, (where, cell)
            elif how == "i":
                want = str(struct.unpack_from("<h", rec, off)[0])
                assert cell == want and value == want and type(value) is num, (where, cell)
            else:
                bits = struct.unpack_from("<I", rec, off)[0]
                checkreal(cell, bits, where + " (CSV)")
                assert value == cell, (where, cell, value)
                finite = bits & 0x7F800000 != 0x7F800000
                assert (type(value) is num) == finite, (where, value)
    return csvrun, jsonrun


def record(r, kind):
    """A record of any bytes: texts of any length and content, reals and integers of any bits,
    with the odd classes of real often."""
    size, fields = KINDS[kind]
    rec = bytearray(r.randbytes(size))
    for name, how, off, width in fields:
        if how == "t":
            n = r.choice([0, width, r.randrange(width)])
            text = bytes(r.choice([r.randrange(1, 256), r.randrange(32, 127)]) for _ in range(n))
            tail = r.randbytes(width - n) if r.random() < 0.3 else bytes(width - n)
            rec[off:off + width] = text + tail
        elif how == "r":
            bits = r.choice([r.getrandbits(32), r.getrandbits(32) & 0x807FFFFF,
                             r.choice([0, 1 << 31, 1, 0x7F7FFFFF, 0x7F800000, 0xFF800000,
                                       0x7FC00000, 0xFFC00000, 0x7F800001, 0xFFFFFFFF]),
                             struct.unpack("<I", struct.pack("<f", r.choice(
                                 [0.35, 6.95, 1e-3, 2500.0, 123456.789])))[0]])
            struct.pack_into("<I", rec, off, bits)
    return bytes(rec)


def main():
    tmp = tempfile.mkdtemp(prefix="varnook-readback-")
    try:
        os.chdir(tmp)
        for ctl in ("CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL"):
            shutil.copy(os.path.join(EXAMPLES, ctl), ctl)
        subprocess.run([VCOMPILE], check=True, capture_output=True)
        for name, kind in (("VARNOOK.CAT", "cat"), ("VARNOOK.PAY", "pay"),
                           ("VARNOOK.SHP", "shp")):
            with open(name, "rb") as f:
                data = f.read()
            assert data, name
            c, j = check(name, kind, data)
            assert c.returncode == j.returncode == 0 and c.stderr == j.stderr == b"", name
        r = random.Random(0x5eed)
        files = 0
        for kind in KINDS:
            for n in range(25):
                path = "gen%d.%s" % (n, kind)
                data = b"".join(record(r, kind) for _ in range(r.randrange(40)))
                with open(path, "wb") as f:
                    f.write(data)
                c, j = check(path, kind, data)
                assert c.returncode == j.returncode == 0, path
                files += 1
        # A file cut short: its whole records, then the table's complaint and status.
        data = b"".join(record(r, "pay") for _ in range(3)) + b"abcde"
        with open("cut.pay", "wb") as f:
            f.write(data)
        c, j = check("cut.pay", "pay", data)
        table = subprocess.run([VDUMP, "cut.pay"], capture_output=True)
        assert table.returncode == c.returncode == j.returncode == 1
        assert table.stderr == c.stderr == j.stderr and b"cut short" in table.stderr
        print("read back the examples, %d generated files and a cut-short file" % files)
    finally:
        os.chdir("/")
        shutil.rmtree(tmp)


main()
