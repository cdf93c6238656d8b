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


def checkdiff(old, new, kind):
    """Runs vdump --diff --csv and --json on two files of a kind and checks that both say the
    same and that, read back, they tell exactly what changed: every field named changed differs
    in its bytes (itemnr by more than its item's move), with the values each file's own CSV
    shows; each item is named at most once, the new numbers rise through the diff, the runs
    renumbered are alike in every byte at their two places, and the items not named stand at
    the same place in both, alike in every byte. Returns how many items changed."""
    size, fields = KINDS[kind]
    cells = {}
    recs = {}
    for path in (old, new):
        with open(path, "rb") as f:
            data = f.read()
        c, _ = check(path, kind, data)
        cells[path] = list(csv.reader(io.StringIO(c.stdout.decode("utf-8"), newline="")))[1:]
        recs[path] = [data[i * size:(i + 1) * size] for i in range(len(data) // size)]
    a, b = recs[old], recs[new]

    def differs(i, j):
        out = []
        for name, how, off, width in fields:
            if name == "itemnr":
                moved = [(struct.unpack_from("<H", r, off)[0] - at) & 0xFFFF
                         for r, at in ((a[i], i), (b[j], j))]
                if moved[0] != moved[1]:
                    out.append(name)
            elif a[i][off:off + width] != b[j][off:off + width]:
                out.append(name)
        return out

    names = [f[0] for f in fields]
    c = subprocess.run([VDUMP, "--diff", "--csv", "--type", kind, old, new], capture_output=True)
    j = subprocess.run([VDUMP, "--diff", "--json", "--type", kind, old, new], capture_output=True)
    assert c.stderr == j.stderr == b"", (old, new, c.stderr)
    rows = list(csv.reader(io.StringIO(c.stdout.decode("utf-8"), newline=""), strict=True))
    assert rows[0] == ["change", "old", "new", "field", "was", "now"], rows[0]
    doc = loadjson(j.stdout)
    assert list(doc) == ["old", "new", "kind", "changes", "same", "changed", "removed", "added",
                         "renumbered"]
    assert (doc["old"], doc["new"], doc["kind"]) == (old, new, kind)
    want = []  # the CSV rows the JSON stands for
    taken = {"old": set(), "new": set()}
    last = {"removed": 0, "new": 0}  # new places rise through the diff, and removed old places
    renumbered = 0
    for ch in doc["changes"]:
        what = ch["change"]
        n, m = int(ch.get("old", 0)), int(ch.get("new", 0))
        run = int(ch.get("items", 1))
        if m:
            assert m > last["new"], (old, new, ch)
            last["new"] = m + run - 1
        if what == "removed":
            assert n > last["removed"], (old, new, ch)
            last["removed"] = n
        for side, at in (("old", n), ("new", m)):
            for k in range(run if at else 0):
                assert at - 1 + k not in taken[side], (old, new, ch)  # each item once
                taken[side].add(at - 1 + k)
        head = [what, str(n) if n else "", str(m) if m else ""]
        if what == "renumbered":
            assert list(ch) == ["change", "old", "new", "items"] and n != m, ch
            assert all(differs(n - 1 + k, m - 1 + k) == [] for k in range(run)), (old, new, ch)
            span = lambda at: str(at) if run == 1 else "%d-%d" % (at, at + run - 1)
            want.append([what, span(n), span(m), "", "", ""])
            renumbered += run
        elif what == "changed":
            assert list(ch) == ["change", "old", "new", "fields"], ch
            assert list(ch["fields"]) == differs(n - 1, m - 1) != [], (old, new, ch)
            for name, v in ch["fields"].items():
                col = names.index(name)
                assert (v["was"], v["now"]) == (cells[old][n - 1][col], cells[new][m - 1][col])
                want.append(head + [name, v["was"], v["now"]])
        else:
            assert what in ("removed", "added") and list(ch["record"]) == names, ch
            at, path = (n, old) if what == "removed" else (m, new)
            assert list(ch["record"].values()) == cells[path][at - 1], (path, ch)
            for name, v in ch["record"].items():
                want.append(head + [name] + ([v, ""] if what == "removed" else ["", v]))
    assert rows[1:] == want, (old, new)
    # The items not named are the same and at the same place in both.
    same = list(zip([i for i in range(len(a)) if i not in taken["old"]],
                    [k for k in range(len(b)) if k not in taken["new"]]))
    assert len(a) - len(taken["old"]) == len(b) - len(taken["new"]) == len(same)
    assert all(i == k and differs(i, k) == [] for i, k in same), (old, new)
    count = {w: sum(ch["change"] == w for ch in doc["changes"])
             for w in ("changed", "removed", "added")}
    assert doc["same"] == num(len(same) + renumbered), (old, new)
    assert doc["renumbered"] == num(renumbered), (old, new)
    assert all(doc[w] == num(count[w]) for w in count), (old, new)
    assert c.returncode == j.returncode == (1 if doc["changes"] else 0)
    return len(doc["changes"])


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
        # Diffs of files against edited copies: items put in, taken out, moved and changed.
        changes = 0
        for kind in KINDS:
            size = KINDS[kind][0]
            for n in range(10):
                base = [record(r, kind) for _ in range(r.randrange(30))]
                edited = list(base)
                for _ in range(r.randrange(6)):
                    at = r.randrange(len(edited) + 1)
                    step = r.random()
                    if step < 0.3 or not edited:
                        edited.insert(at, record(r, kind))
                    elif step < 0.5:
                        del edited[min(at, len(edited) - 1)]
                    else:
                        rec = bytearray(edited[min(at, len(edited) - 1)])
                        rec[r.randrange(size)] ^= 1 << r.randrange(8)
                        edited[min(at, len(edited) - 1)] = bytes(rec)
                for path, recs in (("old%d.%s" % (n, kind), base), ("new%d.%s" % (n, kind), edited)):
                    with open(path, "wb") as f:
                        f.write(b"".join(recs))
                changes += checkdiff("old%d.%s" % (n, kind), "new%d.%s" % (n, kind), kind)
        # A file cut short: its whole records, then the table's complaint and status.
        data = b"".join(record(r, "pay") for _ in range(3)) + b"abcde"
        with open("cut.pay", "wb") as f:
            f.write(data)
        c, j = check("cut.pay", "pay", data)
        table = subprocess.run([VDUMP, "cut.pay"], capture_output=True)
        assert table.returncode == c.returncode == j.returncode == 1
        assert table.stderr == c.stderr == j.stderr and b"cut short" in table.stderr
        print("read back the examples, %d generated files and a cut-short file, and 30 diffs "
              "of %d changes" % (files, changes))
    finally:
        os.chdir("/")
        shutil.rmtree(tmp)


main()
