"""The end-to-end cases that mean something on DOS, each run by VCOMPILE.COM in DOSBox and by
the Linux build, and compared for report, exit status and every byte of every file."""

import argparse
import os
import sys

import dosbox

CTL = ("CATALOG.CTL", "PAYMETH.CTL", "SHIPPERS.CTL")
OUT = ("VARNOOK.CAT", "VARNOOK.PAY", "VARNOOK.SHP")
OLD = {name: b"old " + name.encode() for name in OUT}  # earlier outputs, to be kept or replaced


def examples(folder):
    """The shipped examples: control-file name to bytes."""
    out = {}
    for name in CTL:
        with open(os.path.join(folder, name), "rb") as f:
            out[name] = f.read()
    return out


def lf(text):
    """Text with every CR LF as LF alone."""
    return text.replace(b"\r\n", b"\n")


def ends(ex, end):
    """The examples with every line end made end."""
    return {name: lf(data).replace(b"\n", end) for name, data in ex.items()}


def items(n, lines, width):
    """n items of the given data lines each, closed by &, every line width bytes or so."""
    out = b""
    for i in range(n):
        for k in range(lines):
            out += (b"%d.%d " % (i, k)).ljust(width, b"x") + b"\r\n"
        out += b"&\r\n"
    return out


def cases(ex):
    """(label, set) for each case."""
    big = items(300, 10, 60)  # about 190 KB read and 137 KB written: many blocks each way
    eightbit = bytes(range(128, 256)).replace(b"\x8d", b"")  # no byte is a line end
    long_lines = b"".join(b"L" * n + b"\n" for n in (77, 78, 79, 80, 100, 159, 200)) + b"&\n"
    yield "examples", ex
    yield "examples over earlier outputs", {**ex, **OLD}
    yield "examples, control files named in lower case", {
        name.lower(): data for name, data in ex.items()}
    yield "LF line ends", ends(ex, b"\n")
    yield "CR LF line ends", ends(ex, b"\r\n")
    yield "CR-only line ends: each file one line", ends(ex, b"\r")
    yield "no line end after the last terminator", {
        name: data.rstrip(b"\r\n") for name, data in ex.items()}
    yield "Ctrl-Z ends each file, text behind it unread", {
        name: data[: len(data) // 2] + b"\x1a" + b"Junk\r\n&\r\n" * 3 for name, data in ex.items()}
    yield "Ctrl-Z right after a terminator", {
        name: data + b"\x1a" for name, data in ex.items()}
    yield "NUL bytes in lines", {
        **ex, "CATALOG.CTL": b"Yarn\0hidden\r\nA\0\r\n1.5\0 9\r\n\0\r\n\0\0\0note\r\n&\0\r\n"}
    yield "8-bit bytes", {
        **ex, "CATALOG.CTL": eightbit[:60] + b"\r\n" + eightbit[60:] + b"\r\n1\r\n2\r\n"
        + eightbit + b"\r\n&\r\n"}
    yield "long lines", {**ex, "CATALOG.CTL": long_lines, "PAYMETH.CTL": long_lines[:400]}
    yield "many items: several blocks read and written", {
        **ex, "CATALOG.CTL": big, "PAYMETH.CTL": items(700, 5, 30), "SHIPPERS.CTL": items(900, 5, 20)}
    yield "empty control files", {name: b"" for name in CTL}
    yield "comments only, and terminators with nothing before them", {
        name: b"; nothing\r\n&\r\n&\r\n* still nothing\r\n" for name in CTL}
    yield "over-long catalog item", {
        **ex, **OLD, "CATALOG.CTL": ex["CATALOG.CTL"] + b"Yarn\r\nToo many lines\r\n" + b"x\r\n" * 9}
    yield "over-long payment method", {
        **ex, **OLD, "PAYMETH.CTL": ex["PAYMETH.CTL"] + b"a\r\n" * 6 + b"&\r\n"}
    yield "over-long shipper", {**ex, **OLD, "SHIPPERS.CTL": b"a\r\n" * 6 + b"&\r\n"}
    for name in CTL:
        yield f"no {name}, earlier outputs kept", {
            **{k: v for k, v in ex.items() if k != name}, **OLD}
    yield "no control file at all", {}
    yield "a control file that is a folder", {
        **{k: v for k, v in ex.items() if k != "PAYMETH.CTL"}, "PAYMETH.CTL/": b""}
    yield "an output that is a folder", {**ex, "VARNOOK.PAY/": b""}


def main():
    parser = dosbox.arguments(argparse.ArgumentParser(description=__doc__))
    parser.add_argument("--examples", required=True, help="the shipped examples' folder")
    args = dosbox.parse(parser)
    labels, sets = zip(*cases(examples(args.examples)))
    return dosbox.compare(args, list(sets), list(labels))


if __name__ == "__main__":
    sys.exit(main())
