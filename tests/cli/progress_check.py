#!/usr/bin/env python3
"""Progress lines: shown on a terminal, erased at the end, absent otherwise.

    progress_check.py --trusssearch BIN --sample GRAPH_TXT

Runs the same trusssearch batch (five k-truss queries on the sample, about a
second in all) twice: with standard error on a pseudo-terminal, where the
per-query line must appear and end erased, and with standard error on a pipe,
where standard error must stay empty. Standard output must be the same in
both runs (times masked).
"""
import argparse
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402

QUERIES = "205 3\n205 3\n205 3\n205 3\n205 3\n"


def masked(out):
    return re.sub(rb"[0-9.e+-]+ ms|Output folder created!|Failed to create output folder\.", b"",
                  out)


def run(binary, d, tty):
    if not tty:
        return subprocess.run([binary, d], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    master, slave = pty.openpty()
    p = subprocess.Popen([binary, d], stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    err = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closes when the process ends
            break
        if not chunk:
            break
        err += chunk
    out = p.stdout.read()
    p.wait()
    os.close(master)
    return subprocess.CompletedProcess(p.args, p.returncode, out, err)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--trusssearch", required=True)
    ap.add_argument("--sample", required=True)
    args = ap.parse_args()
    problems = []
    runs = {}
    with tempfile.TemporaryDirectory() as scratch:
        for tty in (True, False):
            d = os.path.join(scratch, f"tty{tty}") + "/"
            os.makedirs(d)
            shutil.copy(args.sample, d + "graph.txt")
            open(d + "truss_querynodes.txt", "w").write(QUERIES)
            runs[tty] = run(args.trusssearch, d, tty)
            if runs[tty].returncode != 0:
                problems.append(f"tty={tty}: status {runs[tty].returncode}")
    shown = runs[True].stderr
    if not re.search(rb"\rtrusssearch: truss decomposition and search, queries done \d/5 "
                     rb"\d+\.\d s\x1b\[K", shown):
        problems.append(f"no progress line on the terminal: {shown[:300]!r}")
    if not shown.endswith(b"\r\x1b[K"):
        problems.append(f"the progress line is not erased at the end: {shown[-80:]!r}")
    if runs[False].stderr:
        problems.append(f"standard error not empty when redirected: {runs[False].stderr[:200]!r}")
    if masked(runs[True].stdout) != masked(runs[False].stdout):
        problems.append("standard output differs between the two runs")
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
