#!/usr/bin/env python3
"""End-to-end cases of coresearch's command line, bad input and file handling.

Each case builds a data directory from inline files, runs coresearch once or
more, and checks the exit status, the messages and what the files hold after
the run (in particular that bad input is rejected before any index line or
query result is written, and that nothing is truncated).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

TRIANGLE_TAIL = "0 1\n1 2\n0 2\n2 3\n"  # core numbers 2 2 2 1
INDEX = "0 2\n1 2\n2 2\n3 1\n4 0\n"


def ls(d):
    out = {}
    for root, dirs, files in os.walk(d):
        for f in files + [x for x in dirs]:
            p = os.path.join(root, f)
            out[os.path.relpath(p, d)] = open(p, "rb").read() if os.path.isfile(p) else None
    return out


class Case:
    def __init__(self, binary):
        self.binary = binary
        self.tmp = tempfile.TemporaryDirectory()
        self.d = self.tmp.name + "/"

    def put(self, name, text):
        with open(self.d + name, "w") as f:
            f.write(text)

    def run(self, *args):
        argv = [self.binary] + [self.d if a == "DIR" else a for a in args]
        return subprocess.run(argv, capture_output=True, text=True, cwd=self.tmp.name)

    def read(self, name):
        return open(self.d + name).read()


FAILURES = []


def expect(cond, what):
    if not cond:
        FAILURES.append(what)


def strip_times(csv):
    return [line.rsplit(",", 1)[0] for line in csv.splitlines()]


def check_usage(binary):
    for args in ([], ["DIR"]):
        c = Case(binary)
        r = c.run(*args)
        expect(r.returncode == 1 and r.stdout == "" and
               r.stderr == "usage: coresearch DIR/ -i|-s\n" and ls(c.d) == {},
               f"usage with {len(args)} argument(s): {r}")
    c = Case(binary)
    c.put("graph.txt", TRIANGLE_TAIL)
    before = ls(c.d)
    for mode in ("-x", "i", ""):
        r = c.run("DIR", mode)
        expect(r.returncode == 1 and r.stdout == "input error!\n" and r.stderr == "" and
               ls(c.d) == before, f"mode {mode!r}: {r}")


FOLDER = object()  # graph.txt exists as a folder: unreadable

# (name, graph.txt contents, None for missing or FOLDER, message pattern)
BAD_GRAPHS = [
    ("missing", None, r"cannot open DIR/graph\.txt: No such file or directory"),
    ("unreadable", FOLDER, r"cannot open DIR/graph\.txt: Is a directory"),
    ("word", "0 1\n1 x2\n", r'DIR/graph\.txt line 2: "x2" is not an integer'),
    ("decimal", "0 1.5\n", r'DIR/graph\.txt line 1: "1\.5" is not an integer'),
    ("plus sign", "+0 1\n", r'DIR/graph\.txt line 1: "\+0" is not an integer'),
    ("negative", "0 1\n\n3 -4\n", r"DIR/graph\.txt line 3: negative node id -4"),
    ("beyond 32 bits", "0 2147483648\n", r"DIR/graph\.txt line 1: node id 2147483648 is too large \(at most 2147483645\)"),
    ("n + 1 beyond 32 bits", "0 2147483646\n", r"DIR/graph\.txt line 1: node id 2147483646 is too large \(at most 2147483645\)"),
    ("largest int", "2147483647 0\n", r"DIR/graph\.txt line 1: node id 2147483647 is too large \(at most 2147483645\)"),
    ("huge", "0 99999999999999999999999\n", r"DIR/graph\.txt line 1: 99999999999999999999999 is out of range"),
    ("unpaired", "0 1\n1 2\n3\n", r"DIR/graph\.txt line 3: the last integer has no partner \(integers come in pairs\)"),
]


def check_bad_graphs(binary):
    for name, text, pattern in BAD_GRAPHS:
        for mode in ("-i", "-s"):
            c = Case(binary)
            if text is FOLDER:
                os.mkdir(c.d + "graph.txt")
            elif text is not None:
                c.put("graph.txt", text)
            c.put("core_index.txt", "0 0\n")
            c.put("core_querynodes.txt", "0 0\n")
            r = c.run("DIR", mode)
            msg = "coresearch: " + pattern.replace("DIR/", re.escape(c.d)) + "\n"
            ok = r.returncode == 1 and re.fullmatch(msg, r.stderr)
            ok = ok and c.read("core_index.txt") == "0 0\n"
            # A rejected graph creates no result folder and no CSV report.
            ok = ok and not os.path.exists(c.d + "corecom")
            ok = ok and not os.path.exists(c.d + "core_query_index.csv")
            expect(ok, f"bad graph '{name}' with {mode}: {r}")


# (name, core_index.txt or None, core_querynodes.txt or None, message pattern)
BAD_SEARCH_INPUTS = [
    ("index missing", None, "0 2\n", r"cannot open DIR/core_index\.txt: No such file or directory"),
    ("queries missing", INDEX, None, r"cannot open DIR/core_querynodes\.txt: No such file or directory"),
    ("index id beyond n", INDEX + "5 1\n", "0 2\n", r"DIR/core_index\.txt line 6: node id 5 outside 0 to 4"),
    ("index negative id", "-1 1\n", "0 2\n", r"DIR/core_index\.txt line 1: node id -1 outside 0 to 4"),
    ("index negative core", "0 -2\n", "0 2\n", r"DIR/core_index\.txt line 1: negative core number -2"),
    ("index word", "0 two\n", "0 2\n", r'DIR/core_index\.txt line 1: "two" is not an integer'),
    ("index unpaired", INDEX + "3\n", "0 2\n", r"DIR/core_index\.txt line 6: the last integer has no partner \(integers come in pairs\)"),
    ("index cut inside its last line", INDEX + "3 1", "0 2\n", r"DIR/core_index\.txt ends inside a line: the file was cut; run -i again"),
    ("query id beyond n", INDEX, "0 2\n7 1\n", r"DIR/core_querynodes\.txt line 2: node id 7 outside 0 to 4"),
    ("query negative k", INDEX, "0 2\n1 -1\n", r"DIR/core_querynodes\.txt line 2: negative k -1"),
    ("query huge k", INDEX, "0 2\n1 4294967296\n", r"DIR/core_querynodes\.txt line 2: k 4294967296 is too large"),
    ("query word", INDEX, "0 2\n1 k\n", r'DIR/core_querynodes\.txt line 2: "k" is not an integer'),
    ("query unpaired", INDEX, "0 2\n1\n", r"DIR/core_querynodes\.txt line 2: the last integer has no partner \(integers come in pairs\)"),
]


def check_bad_search_inputs(binary):
    for name, index, queries, pattern in BAD_SEARCH_INPUTS:
        c = Case(binary)
        c.put("graph.txt", TRIANGLE_TAIL)
        if index is not None:
            c.put("core_index.txt", index)
        if queries is not None:
            c.put("core_querynodes.txt", queries)
        os.mkdir(c.d + "corecom")
        c.put("corecom/0.txt", "0 1\n-1\n")  # an earlier run's result must stay
        c.put("core_query_index.csv", "old\n")
        r = c.run("DIR", "-s")
        msg = "coresearch: " + pattern.replace("DIR/", re.escape(c.d)) + "\n"
        ok = r.returncode == 1 and re.fullmatch(msg, r.stderr)
        ok = ok and os.listdir(c.d + "corecom") == ["0.txt"] and c.read("corecom/0.txt") == "0 1\n-1\n"
        ok = ok and c.read("core_query_index.csv") == "old\n"
        ok = ok and "community search" not in r.stdout
        expect(ok, f"bad search input '{name}': {r}")


def check_index_twice(binary):
    results = []
    for builds in (1, 2):
        c = Case(binary)
        c.put("graph.txt", TRIANGLE_TAIL + "5 5\n")
        c.put("core_querynodes.txt", "0 2\n3 2\n0 3\n3 0\n0 2\n6 0\n")
        for _ in range(builds):
            r = c.run("DIR", "-i")
            expect(r.returncode == 0, f"-i: {r}")
        once = "0 2\n1 2\n2 2\n3 1\n4 0\n5 0\n6 0\n"
        expect(c.read("core_index.txt") == once * builds, f"index after {builds} builds")
        r = c.run("DIR", "-s")
        expect(r.returncode == 0 and r.stderr == "", f"-s after {builds} builds: {r}")
        results.append({k: v for k, v in ls(c.d).items() if k.startswith("corecom")})
        results[-1]["csv"] = strip_times(c.read("core_query_index.csv"))
    expect(results[0] == results[1], "search after two builds differs from after one")
    expect(results[0]["corecom/0.txt"] == b"0 1\n0 2\n1 2\n-1\n-1\n0 1\n0 2\n1 2\n-1\n",
           f"node 0 listings: {results[0]['corecom/0.txt']!r}")
    expect(results[0]["corecom/3.txt"] == b"2 3\n1 2\n0 2\n0 1\n-1\n2 3\n1 2\n0 2\n0 1\n-1\n",
           f"node 3 listings: {results[0]['corecom/3.txt']!r}")
    expect(results[0]["corecom/6.txt"] == b"-1\n", "the extra id n gives an empty community")


def check_index_override(binary):
    c = Case(binary)
    c.put("graph.txt", TRIANGLE_TAIL)
    c.put("core_index.txt", "0 2\n1 2\n2 2\n3 1\n2 0\n")  # the later line for 2 wins; 4 left out
    c.put("core_querynodes.txt", "0 2\n")
    r = c.run("DIR", "-s")
    expect(r.returncode == 0 and c.read("corecom/0.txt") == "0 1\n-1\n", f"override: {r}")


def check_unwritable_outputs(binary):
    # The result folder exists as a file: no CSV row promises the communities
    # that could not be written, exit 1.
    c = Case(binary)
    c.put("graph.txt", TRIANGLE_TAIL)
    c.put("core_index.txt", INDEX)
    c.put("core_querynodes.txt", "0 2\n3 1\n")
    c.put("corecom", "")
    r = c.run("DIR", "-s")
    expect(r.returncode == 1 and r.stdout.startswith("Failed to create output folder.\n") and
           f"cannot create result folder {c.d}corecom/" in r.stderr and
           f"cannot open {c.d}corecom/3.txt" in r.stderr and
           strip_times(c.read("core_query_index.csv"))[1:] == [],
           f"result folder is a file: {r}")
    # One community file cannot be opened: the others are written, exit 1.
    c = Case(binary)
    c.put("graph.txt", TRIANGLE_TAIL)
    c.put("core_index.txt", INDEX)
    c.put("core_querynodes.txt", "0 2\n3 1\n")
    os.makedirs(c.d + "corecom/0.txt")
    r = c.run("DIR", "-s")
    expect(r.returncode == 1 and r.stdout.startswith("Failed to create output folder.\n") and
           r.stderr == f"coresearch: cannot open {c.d}corecom/0.txt: Is a directory\n" and
           c.read("corecom/3.txt") == "2 3\n1 2\n0 2\n0 1\n-1\n",
           f"community file not openable: {r}")
    # The index cannot be opened: the run ends before the graph is loaded.
    c = Case(binary)
    c.put("graph.txt", TRIANGLE_TAIL)
    os.mkdir(c.d + "core_index.txt")
    r = c.run("DIR", "-i")
    expect(r.returncode == 1 and r.stdout == "" and
           r.stderr == f"coresearch: cannot open {c.d}core_index.txt: Is a directory\n",
           f"index not openable: {r}")
    # Writing the index fails: reported, status 1.
    if os.path.exists("/dev/full"):
        c = Case(binary)
        c.put("graph.txt", TRIANGLE_TAIL)
        os.symlink("/dev/full", c.d + "core_index.txt")
        r = c.run("DIR", "-i")
        expect(r.returncode == 1 and r.stderr ==
               f"coresearch: cannot write {c.d}core_index.txt: not a regular file\n",
               f"index not writable: {r}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    binary = os.path.abspath(ap.parse_args().bin)
    for check in (check_usage, check_bad_graphs, check_bad_search_inputs, check_index_twice,
                  check_index_override, check_unwritable_outputs):
        check(binary)
    for f in FAILURES:
        print("FAILED:", f)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
