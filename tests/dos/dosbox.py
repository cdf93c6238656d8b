"""Runs sets of control files through VCOMPILE.COM in DOSBox and through the Linux build, and
compares what each left: the report (CR LF line ends on DOS), the exit status and every byte
of every file.

A set is a dict of file name to bytes: what the folder holds before the run. All sets of a
comparison run in one DOSBox session, from one batch file, each in a folder of its own; before
each run a small program fills the memory that VCOMPILE.COM will be loaded into with a
pattern, so that nothing depends on memory that happens to be zero.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

# The status files of a run: ERRORLEVEL read by IF, which DOSBox's shell opens the redirection
# of even when the condition is false, so that each file always exists and its bytes tell.
LEVELS = (1, 2, 255)


def batch(names, around, launch):
    """The batch file that runs VCOMPILE.COM in each folder of names, in CASES, with the commands
    around gives for each name (a pair of lists: before the run, after it), and the command
    launch gives to run it."""
    lines = ["@echo off"]
    for name in names:
        before, after = around(name)
        lines += [f"cd \\CASES\\{name}", "\\DIRTY.COM", *before,
                  f"{launch(name)} > \\RES\\{name}.OUT"]
        lines += [f"IF ERRORLEVEL {n} ECHO {n}> \\RES\\{name}.{n}" for n in LEVELS]
        lines += after
    lines.append("cd \\")
    return "\r\n".join(lines) + "\r\n"


def files(folder):
    """Every file of folder: upper-case name to bytes."""
    out = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            out[name.upper() + "/"] = b""
        else:
            with open(path, "rb") as f:
                out[name.upper()] = f.read()
    return out


def lay(folder, fileset):
    """Writes the set into folder; a name ending in / is a folder."""
    os.makedirs(folder)
    for name, data in fileset.items():
        if name.endswith("/"):
            os.mkdir(os.path.join(folder, name[:-1]))
        else:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


def status(res, name):
    """The exit status that the IF lines wrote down: the highest level met."""
    got = 0
    for n in LEVELS:
        with open(os.path.join(res, f"{name}.{n}"), "rb") as f:
            if f.read().strip():
                got = n
    return got


# The DOSBox program to run; the tests' command lines may name another.
PROGRAM = ["dosbox"]


def session(root, commands, work):
    """Runs one DOSBox session with no window, root mounted as C:, running the commands: its wall
    time in seconds."""
    conf = os.path.join(work, "dosbox.conf")
    with open(conf, "w") as f:
        f.write("[sdl]\nfullscreen=false\n[cpu]\ncore=dynamic\ncycles=max\n"
                f"[autoexec]\nmount c \"{root}\"\n" + "\n".join(commands) + "\nexit\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    subprocess.run([PROGRAM[0], "-conf", conf, "-noconsole", "-exit"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False,
                   cwd=work)
    return time.monotonic() - start


def dosbox(com, dirty, sets, work, tools=(), around=lambda name: ([], []),
           launch=lambda name: "\\VCOMPILE.COM"):
    """Runs every set in one DOSBox session in work: a list of (report, status, files), and the
    session's wall time in seconds. The programs tools are copied beside VCOMPILE.COM, and
    around(name) gives the commands to run before and after the run of the set name (CNNNN,
    from C0000 on), each in its folder, and launch(name) the command that runs it."""
    root = os.path.join(work, "c")
    names = [f"C{i:04d}" for i in range(len(sets))]
    os.makedirs(os.path.join(root, "RES"))
    for name, fileset in zip(names, sets):
        lay(os.path.join(root, "CASES", name), fileset)
    shutil.copy(com, os.path.join(root, "VCOMPILE.COM"))
    for tool in (dirty, *tools):
        shutil.copy(tool, os.path.join(root, os.path.basename(tool).upper()))
    with open(os.path.join(root, "RUN.BAT"), "w", newline="") as f:
        f.write(batch(names, around, launch))
    took = session(root, ["c:", "call RUN.BAT"], work)
    res = os.path.join(root, "RES")
    out = []
    for name in names:
        if not os.path.exists(os.path.join(res, f"{name}.OUT")):
            sys.exit(f"{name}: no report: DOSBox did not run VCOMPILE.COM there")
        with open(os.path.join(res, f"{name}.OUT"), "rb") as f:
            report = f.read()
        out.append((report, status(res, name), files(os.path.join(root, "CASES", name))))
    return out, took


def linux(vcompile, fileset, work):
    """Runs the Linux build on the set in a fresh folder: (report as DOS writes it, status,
    files)."""
    folder = tempfile.mkdtemp(dir=work)
    shutil.rmtree(folder)
    lay(folder, fileset)
    run = subprocess.run([vcompile], cwd=folder, stdout=subprocess.PIPE, check=False)
    return run.stdout.replace(b"\n", b"\r\n"), run.returncode, files(folder)


def differences(want, got):
    """What differs between the Linux build's result want and the DOS build's got."""
    out = []
    if want[0] != got[0]:
        out.append(f"report: Linux {want[0]!r}\n        DOS   {got[0]!r}")
    if want[1] != got[1]:
        out.append(f"status: Linux {want[1]}, DOS {got[1]}")
    for name in sorted(set(want[2]) | set(got[2])):
        a, b = want[2].get(name), got[2].get(name)
        if a is None or b is None:
            out.append(f"{name}: left by {'DOS' if a is None else 'Linux'} only")
        elif a != b:
            at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            out.append(f"{name}: {len(a)} bytes on Linux, {len(b)} on DOS, first difference "
                       f"at byte {at}")
    return out


def verdict(label, found):
    """Prints label with how it came out, and each of the differences found: 1 when there are
    any, else 0."""
    print(f"{label}: {'NOT as it should be' if found else 'as it should be'}")
    for line in found:
        print("  " + line)
    return 1 if found else 0


def compare(args, sets, labels):
    """Runs the sets both ways and prints each difference: the exit status for the test."""
    vcompile = os.path.abspath(args.vcompile)
    work = tempfile.mkdtemp(prefix="vdos-")
    try:
        got, took = dosbox(args.com, args.dirty, sets, work)
        failed, ended = 0, {}
        for label, fileset, dos in zip(labels, sets, got):
            want = linux(vcompile, fileset, work)
            ended[want[1]] = ended.get(want[1], 0) + 1
            found = differences(want, dos)
            if found:
                failed += 1
                print(f"{label}: DOS differs from Linux")
                for line in found:
                    print("  " + line)
        tally = ", ".join(f"{n} with status {st}" for st, n in sorted(ended.items()))
        print(f"{len(sets)} sets ({tally}) in one DOSBox session of {took:.1f} s; {failed} differ")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def arguments(parser):
    """The arguments every comparison takes."""
    parser.add_argument("--com", required=True, help="VCOMPILE.COM")
    parser.add_argument("--dirty", required=True, help="DIRTY.COM")
    parser.add_argument("--vcompile", required=True, help="the Linux build's vcompile")
    parser.add_argument("--dosbox", default="dosbox", help="the DOSBox program")
    return parser


def parse(parser):
    """The arguments of the command line, the DOSBox program to run set from them."""
    args = parser.parse_args()
    PROGRAM[0] = args.dosbox
    return args


if __name__ == "__main__":
    sys.exit("a module: run cases.py, corpus.py or large.py")
