#!/usr/bin/env python3
"""Runs `tandor DIR t` on broken inputs: each run must end with status 1, one
message on standard error that starts with "tandor: " and names the file, and
leave no index file (nor a temporary one) in the directory.

Usage: mode_t_errors.py TANDOR
"""
import os
import subprocess
import sys
import tempfile

CASES = [
    # name, files, expected fragment of the message
    ("no graph files", {}, "graph.meta: No such file or directory"),
    ("meta without counts", {"graph.meta": "x\n", "graph.e": ""}, "graph.meta: does not start"),
    ("self loop", {"graph.meta": "3 2\n", "graph.e": "0 1\n1 1\n"}, "graph.e: record 2: self loop"),
    ("repeated edge", {"graph.meta": "3 2\n", "graph.e": "0 1\n1 0\n"}, "graph.e: record 2 repeats"),
    ("node out of range", {"graph.meta": "2 1\n", "graph.e": "0 2\n"}, "graph.e: record 1: edge (0, 2)"),
]


def main():
    tandor = sys.argv[1]
    failures = 0
    for name, files, fragment in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            d = tmp + "/"
            for f, text in files.items():
                open(d + f, "w").write(text)
            r = subprocess.run([tandor, d, "t"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            err = r.stderr.decode()
            last = err.splitlines()[-1] if err else ""
            left = [f for f in os.listdir(d) if f.endswith(".bin") or ".tmp." in f]
            problems = []
            if r.returncode != 1:
                problems.append("status %d" % r.returncode)
            if not last.startswith("tandor: ") or fragment not in last:
                problems.append("message %r" % last)
            if left:
                problems.append("left %s" % left)
            print("%s: %s" % (name, "; ".join(problems) or "ok"))
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
