"""A catalog of several megabytes, generated from a seed, compiled by VCOMPILE.COM in DOSBox to
the Linux build's bytes; prints the DOSBox session's time."""

import argparse
import random
import sys

import corpus
import dosbox


def catalog(rng, size):
    """Items of a catalog until size bytes: full items, CR LF line ends, now and then a comment."""
    out = bytearray()
    nr = 0
    while len(out) < size:
        nr += 1
        lines = [b"Category %d" % (nr % 37), b"Item %d: %s" % (nr, corpus.text(rng)[:50]),
                 corpus.number(rng), corpus.number(rng)]
        lines += [corpus.text(rng)[:70] for _ in range(rng.randint(0, 6))]
        if rng.random() < 0.1:
            lines.insert(2, b"; price and weight follow")
        out += b"\r\n".join(lines) + b"\r\n&\r\n"
    return bytes(out)


def main():
    parser = dosbox.arguments(argparse.ArgumentParser(description=__doc__))
    parser.add_argument("--megabytes", type=int, required=True)
    args = dosbox.parse(parser)
    rng = random.Random(args.megabytes)
    ctl = catalog(rng, args.megabytes << 20)
    shop = {"CATALOG.CTL": ctl, "PAYMETH.CTL": b"Cash\r\n0\r\n\r\n0\r\n0\r\n&\r\n",
            "SHIPPERS.CTL": b"Post\r\n1\r\n2\r\n3\r\n4\r\n&\r\n"}
    print(f"CATALOG.CTL: {len(ctl)} bytes, {ctl.count(b'&')} items")
    return dosbox.compare(args, [shop], ["a catalog of several megabytes"])


if __name__ == "__main__":
    sys.exit(main())
