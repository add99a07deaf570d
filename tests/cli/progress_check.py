#!/usr/bin/env python3
"""Progress lines: shown on a terminal, never on a row with other output, absent otherwise.

    progress_check.py --trusssearch BIN --sample GRAPH_TXT

Runs the same trusssearch batch (five k-truss queries on the sample, about half a second in
all; each query prints a line while the progress line shows) with its streams on a
pseudo-terminal or a pipe, as each case of the table says, and reads what the terminal
received. On the terminal the bytes must parse as output, progress draws ("\\r<text>\\x1b[K")
and erasures ("\\r\\x1b[K") such that:

  - no output byte arrives while a progress line shows (it is erased first);
  - a line is drawn only at the start of a row, and again after output that came while it
    showed (the per-query lines);
  - a drawn line fits in the terminal's width, when the terminal has one;
  - the stream ends with no line showing;
  - without the draws and erasures, the bytes are those of the run with both streams on
    pipes (times masked; when both streams share the terminal, the same lines in any
    interleaving of the two streams).

A stream on a pipe must hold exactly the bytes of the fully redirected run (times masked).
"""
import argparse
import fcntl
import os
import pty
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import termios

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402

QUERIES = "205 3\n205 3\n205 3\n205 3\n205 3\n"
LINE = rb"trusssearch: truss decomposition and search, queries done"

# name, stdout on the terminal, stderr on the terminal, terminal width (0: none set)
CASES = [
    ("both streams on the terminal", True, True, 0),
    ("standard output on a pipe, standard error on the terminal", False, True, 0),
    ("both on a terminal 40 columns wide", True, True, 40),
    ("standard error on a pipe: no progress line", True, False, 0),
]

TOKEN = re.compile(rb"(\r\x1b\[K)|\r([^\r\n\x1b]*)\x1b\[K|([^\r]+|\r)", re.S)


def masked(data):
    return re.sub(rb"[0-9.e+-]+ ms|Output folder created!|Failed to create output folder\.", b"",
                  data)


def terminal(width):
    master, slave = pty.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST  # bytes as written: no "\n" -> "\r\n"
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    if width:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, width, 0, 0))
    return master, slave


def run(binary, d, out_tty, err_tty, width):
    """Returns (status, stdout pipe bytes, stderr pipe bytes, terminal bytes)."""
    if not out_tty and not err_tty:
        p = subprocess.run([binary, d], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return p.returncode, p.stdout, p.stderr, b""
    master, slave = terminal(width)
    p = subprocess.Popen([binary, d], stdin=subprocess.DEVNULL,
                         stdout=slave if out_tty else subprocess.PIPE,
                         stderr=slave if err_tty else subprocess.PIPE)
    os.close(slave)
    seen = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closes when the process ends
            break
        if not chunk:
            break
        seen += chunk
    out = b"" if out_tty else p.stdout.read()
    err = b"" if err_tty else p.stderr.read()
    p.wait()
    os.close(master)
    return p.returncode, out, err, seen


def parse(seen, width):
    """Checks the terminal's bytes; returns (problems, output without progress, draws,
    redraws after output)."""
    problems, plain, draws, redraws = [], [], 0, 0
    showing = False
    output_while_shown = False  # output came since the line was last erased for it
    at_row_start = True
    for m in TOKEN.finditer(seen):
        erase, draw, other = m.group(1), m.group(2), m.group(3)
        if erase is not None:
            showing = False
        elif draw is not None:
            if not at_row_start:
                problems.append(f"a line drawn in the middle of a row: {draw[:60]!r}")
            if not (draw.startswith(LINE) or LINE.startswith(draw)):
                problems.append(f"an unexpected line drawn: {draw[:60]!r}")
            if width and len(draw.decode()) > width - 1:
                problems.append(f"a line of {len(draw.decode())} columns on a {width}-column "
                                f"terminal: {draw!r}")
            draws += 1
            redraws += output_while_shown
            output_while_shown = False
            showing = True
        else:
            if showing:
                problems.append(f"output on the row of a progress line: {other[:60]!r}")
            output_while_shown = output_while_shown or draws > 0
            plain.append(other)
            at_row_start = other.endswith(b"\n")
    if showing:
        problems.append(f"the stream ends with a line showing: {seen[-80:]!r}")
    return problems, b"".join(plain), draws, redraws


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--trusssearch", required=True)
    ap.add_argument("--sample", required=True)
    args = ap.parse_args()
    problems = []
    with tempfile.TemporaryDirectory() as scratch:

        def batch(name):
            d = os.path.join(scratch, name) + "/"
            os.makedirs(d)
            shutil.copy(args.sample, d + "graph.txt")
            open(d + "truss_querynodes.txt", "w").write(QUERIES)
            return d

        status, out, err, _ = run(args.trusssearch, batch("redirected"), False, False, 0)
        if status != 0 or err:
            problems.append(f"redirected run: status {status}, standard error {err[:200]!r}")
        for i, (name, out_tty, err_tty, width) in enumerate(CASES):
            status, out2, err2, seen = run(args.trusssearch, batch(f"case{i}"), out_tty,
                                           err_tty, width)
            found, plain, draws, redraws = parse(seen, width)
            found = [f"{name}: {p}" for p in found]
            if status != 0:
                found.append(f"{name}: status {status}")
            if not out_tty and masked(out2) != masked(out):
                found.append(f"{name}: standard output on a pipe differs from the redirected run")
            if not err_tty and err2 != err:
                found.append(f"{name}: standard error on a pipe differs: {err2[:200]!r}")
            if out_tty and err_tty:
                same = sorted(masked(plain).splitlines()) == sorted(masked(out + err).splitlines())
            else:
                same = masked(plain) == masked(out if out_tty else err)
            if not same:
                found.append(f"{name}: the terminal's output without the progress line differs: "
                             f"{plain[:300]!r}")
            if err_tty and draws == 0:
                found.append(f"{name}: no progress line drawn: {seen[:300]!r}")
            if err_tty and out_tty and redraws == 0:
                found.append(f"{name}: the line is not drawn again after output: {seen[:600]!r}")
            if not err_tty and draws:
                found.append(f"{name}: a progress line with standard error on a pipe")
            problems += found
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
