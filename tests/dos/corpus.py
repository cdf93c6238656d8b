"""A seeded corpus of generated control-file sets, all run in one DOSBox session by VCOMPILE.COM
and compared with the Linux build: report, status and every byte of every file. The same seed
gives the same sets on every machine."""

import argparse
import random
import sys

import dosbox

CTL = ("CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL")
OUT = ("VARNOOK.CAT", "VARNOOK.PAY", "VARNOOK.SHP")
SLOTS = {"CATALOG.CTL": 10, "PAYMETH.CTL": 5, "SHIPPERS.CTL": 5}

# Numbers as operators write them, and as they should not: both conversions meet each.
NUMBERS = ["0", "1", "-1", "6.95", "0.25", "12.5", "\t-3.25xyz", ".5", "1.5e3", "1,5", "0x10",
           "INF", "+INF", "-INF", "+NAN", "-NAN", "nan", "3.4028235e38", "3.4028236e38", "1e39",
           "1e-45", "7e-46", "1.17549435e-38", "123456789012345678", "0.1", "-0", "  12x",
           "32767", "32768", "65537", "-32769", "4294967297", "1e", "1e+", "..5", "5.", "+.e3",
           "00000000000000000000000000001.5", "2.0000000000000000001", "7.038531e-26"]


def number(rng):
    """A number-like line: a listed one, or random digits with a point and an exponent."""
    if rng.random() < 0.5:
        return rng.choice(NUMBERS).encode()
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 30)))
    point = rng.randint(0, len(digits))
    text = rng.choice(["", "-", "+", " "]) + digits[:point] + "." + digits[point:]
    if rng.random() < 0.4:
        text += rng.choice("eE") + rng.choice(["", "-", "+"]) + str(rng.randint(0, 60))
    return text.encode()


def text(rng):
    """A text line: mostly printable, now and then 8-bit bytes, a NUL, a tab or a lone CR."""
    n = rng.choice([0, rng.randint(1, 30), rng.randint(30, 90), rng.randint(90, 200)])
    pool = b" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,-&*;"
    if rng.random() < 0.2:
        pool += bytes(range(128, 256))
    line = bytearray(rng.choice(pool) for _ in range(n))
    for odd in (b"\0", b"\t", b"\r"):
        if line and rng.random() < 0.05:
            line[rng.randrange(len(line))] = odd[0]
    return bytes(line)


def control(rng, name):
    """A control file of random items, its line ends chosen at random."""
    end = rng.choice([b"\r\n", b"\r\n", b"\n", b"mixed"])
    lines = []
    count = rng.choice([0, rng.randint(1, 8), rng.randint(8, 120)])
    overlong = rng.randrange(count) if count and rng.random() < 0.08 else -1
    for i in range(count):
        n = rng.randint(0, SLOTS[name])
        if i == overlong:
            n = SLOTS[name] + 1  # too many lines: the run stops there
        for _ in range(n):
            if rng.random() < 0.1:
                lines.append(rng.choice([b"* a comment", b";", b"; another"]))
            lines.append(number(rng) if rng.random() < 0.5 else text(rng))
        lines.append(b"&" + (text(rng)[:10] if rng.random() < 0.2 else b""))
    out = b""
    for line in lines:
        out += line + (rng.choice([b"\r\n", b"\n", b"\r"]) if end == b"mixed" else end)
    if out and rng.random() < 0.1:
        out = out.rstrip(b"\r\n")  # no line end after the last line
    if out and rng.random() < 0.05:
        at = rng.randrange(len(out))
        out = out[:at] + b"\x1a" + out[at:]  # a Ctrl-Z: the rest is never read
    return out


def fileset(rng):
    """One set: each control file present or missing, an earlier output now and then."""
    out = {}
    for name in CTL:
        if rng.random() < 0.93:
            out[name] = control(rng, name)
    for name in OUT:
        if rng.random() < 0.1:
            out[name] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 600)))
    return out


def main():
    parser = dosbox.arguments(argparse.ArgumentParser(description=__doc__))
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--sets", type=int, required=True)
    args = dosbox.parse(parser)
    rng = random.Random(args.seed)
    sets = [fileset(rng) for _ in range(args.sets)]
    labels = [f"set {i} of seed {args.seed}" for i in range(args.sets)]
    return dosbox.compare(args, sets, labels)


if __name__ == "__main__":
    sys.exit(main())
