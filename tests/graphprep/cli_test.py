#!/usr/bin/env python3
"""Command-line behaviour of graphprep on bad input.

Every case starts from a fresh data directory, runs one command line and
checks the exit status, that standard output starts with the argument echo,
the message on standard error, and that no temporary file is left behind.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402

TRIANGLE = "1 2\n2 3\n3 1\n"
K5 = "0 1\n0 2\n0 3\n0 4\n1 2\n1 3\n1 4\n2 3\n2 4\n3 4\n"
LONG = "a" * 240  # a name prefix that fits, while prefix + "graph.e.tmp.<pid>" does not

# name, arguments ({D} is the data directory), files to create, status, stderr pattern
CASES = [
    ("unknown command", ["graph-xyz", "{D}"], {}, 1,
     r'graphprep: unknown job "graph-xyz"; graphprep --help lists the jobs\n'),
    ("case matters", ["Graph-cp", "{D}"], {}, 1, r'graphprep: unknown job "Graph-cp".*\n'),
    ("missing directory", ["graph-ecc"], {}, 1,
     r"graphprep: graph-ecc: missing arguments; usage: graphprep graph-ecc DIR/\n"),
    ("missing count", ["query-cp", "{D}"], {}, 1,
     r"graphprep: query-cp: missing arguments; usage: graphprep query-cp DIR/ COUNT \[SEED\]\n"),
    ("missing gen-graph count", ["gen-graph", "{D}", "set_"], {}, 1,
     r"graphprep: gen-graph: missing arguments; usage: graphprep gen-graph DIR/ PREFIX COUNT\n"),
    ("negative count", ["query-ecc", "{D}", "-3"], {"graph.txt": K5}, 1,
     r'graphprep: query-ecc: the count "-3" is not a non-negative number\n'),
    ("count with junk", ["gen-graph", "{D}", "set_", "2x"], {"graph.txt": K5}, 1,
     r'graphprep: gen-graph: the count "2x" is not a non-negative number\n'),
    ("count beyond int", ["query-cp", "{D}", "3000000000"], {"graph.txt": K5}, 1,
     r'graphprep: query-cp: the count "3000000000" is not a non-negative number\n'),
    ("graph.txt missing", ["graph-cp", "{D}"], {}, 1,
     r"graphprep: cannot open {D}graph.txt: No such file or directory\n"),
    ("gzip-compressed graph.txt cut short", ["graph-cp", "{D}"],
     {"graph.txt": b"\x1f\x8b\x08 0 1\n"}, 1,
     r"graphprep: {D}graph.txt(: cannot decompress its gzip data: | is gzip-compressed, and this "
     r"graphprep was built without gzip ).+\n"),
    ("graph.txt a directory", ["graph-ecc", "{D}"], {"graph.txt/": ""}, 1,
     r"graphprep: cannot open {D}graph.txt: Is a directory\n"),
    ("output cannot be created", ["graph-cp", "{D}" + LONG], {LONG + "graph.txt": TRIANGLE}, 1,
     r"graphprep: cannot create {D}a+graph.e: File name too long\n"),
    ("output cannot be renamed into place", ["graph-ecc", "{D}"],
     {"graph.txt": TRIANGLE, "edges.txt/x": ""}, 1,
     r"graphprep: cannot rename into {D}edges.txt: .+\n"),
    ("id beyond int", ["graph-cp", "{D}"], {"graph.txt": "# h\n0 1\n1 2147483648\n"}, 1,
     r"graphprep: {D}graph.txt: line 3: node id out of range \(ids must lie in 0..2147483646\)\n"),
    ("id with n beyond int", ["graph-cp", "{D}"], {"graph.txt": "0 1\n2147483647 1\n"}, 1,
     r"graphprep: {D}graph.txt: line 2: node id out of range .*\n"),
    ("line number counts lines, not pieces", ["graph-cp", "{D}"],
     {"graph.txt": "0 1" + " " * 2000 + "\n1 99999999999\n"}, 1, r"graphprep: .*: line 2: .*\n"),
    ("query on an empty graph", ["query-cp", "{D}", "10"], {"graph.txt": ""}, 1,
     r"graphprep: {D}graph.txt: no node has four or more neighbours, so no query node can be drawn\n"),
    ("query without a node of degree four", ["query-ecc", "{D}", "1"], {"graph.txt": TRIANGLE}, 1,
     r"graphprep: {D}graph.txt: no node has four or more neighbours.*\n"),
    ("node set missing", ["gen-graph", "{D}", "set_", "2"], {"graph.txt": K5, "set_1.txt": "1 0"}, 1,
     r"graphprep: cannot open {D}set_2.txt: No such file or directory\n"),
    ("node set empty", ["gen-graph", "{D}", "set_", "1"], {"graph.txt": K5, "set_1.txt": ""}, 1,
     r"graphprep: {D}set_1.txt: does not start with a node count\n"),
    ("node set negative count", ["gen-graph", "{D}", "set_", "1"],
     {"graph.txt": K5, "set_1.txt": "-2 0 1"}, 1, r"graphprep: {D}set_1.txt: negative node count -2\n"),
    ("node set too few ids", ["gen-graph", "{D}", "set_", "1"],
     {"graph.txt": K5, "set_1.txt": "4 0 1\n"}, 1,
     r"graphprep: {D}set_1.txt: holds 2 node ids, fewer than its count 4\n"),
    ("node set junk id", ["gen-graph", "{D}", "set_", "1"],
     {"graph.txt": K5, "set_1.txt": "3 0 x 1"}, 1,
     r"graphprep: {D}set_1.txt: node id 2 of 3 is not a number\n"),
    ("node set id too large", ["gen-graph", "{D}", "set_", "1"],
     {"graph.txt": K5, "set_1.txt": "2 0 5"}, 1,
     r"graphprep: {D}set_1.txt: node id 5 is outside the graph's nodes 0..4\n"),
    ("node set id negative", ["gen-graph", "{D}", "set_", "1"],
     {"graph.txt": K5, "set_1.txt": "1 -1"}, 1,
     r"graphprep: {D}set_1.txt: node id -1 is outside the graph's nodes 0..4\n"),
]


def make_files(d, files):
    for name, text in files.items():
        path = os.path.join(d, name)
        if name.endswith("/"):
            os.makedirs(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(text, bytes) else "w") as f:
            f.write(text)


def check(binary, case):
    name, args, files, status, err = case
    with tempfile.TemporaryDirectory() as scratch:
        d = scratch + "/"
        make_files(d, files)
        before = set(os.listdir(d))
        argv = ["graphprep"] + [a.replace("{D}", d) for a in args]
        r = subprocess.run(argv, executable=binary, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=60)
        problems = []
        if r.returncode != status:
            problems.append(f"status {r.returncode}, expected {status}")
        echo = f"argc={len(argv)}\n" + "".join(f"argv[{i}]={a}\n" for i, a in enumerate(argv))
        out = r.stdout.decode()
        if not out.startswith(echo):
            problems.append(f"stdout does not start with the argument echo: {out!r}")
        if args[0] not in ("graph-ecc", "query-ecc", "graph-cp", "query-cp", "gen-graph",
                           "graph-compact", "to-original", "from-original") and out != echo:
            problems.append(f"an unknown command printed more than the echo: {out!r}")
        pattern = re.escape(d).join(err.split("{D}"))
        # The load's summary lines come before any later error; they are checked elsewhere.
        errors = re.sub(r"graphprep: \S*graph\.txt: \d+ lines read, .*\n", "",
                        r.stderr.decode())
        if not re.fullmatch(pattern, errors, re.DOTALL):
            problems.append(f"stderr {errors!r} does not match {pattern!r}")
        left = [f for f in set(os.listdir(d)) - before if ".tmp." in f]
        if left:
            problems.append(f"temporary files left: {left}")
        return [f"{name}: {p}" for p in problems]


def check_default_run(binary, default_dir):
    """The run without arguments works on the data the build places beside the programs
    (share/communitysearch/graphprep/): all 100 node sets are cut out; when that data is
    missing, the loader names the missing file."""
    r = subprocess.run(["graphprep"], executable=binary, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=120)
    out, err = r.stdout.decode(), r.stderr.decode()
    if not out.startswith("argc=1\nargv[0]=graphprep\n"):
        return [f"run without arguments: no argument echo: {out!r}"]
    if r.returncode == 1 and err == f"graphprep: cannot open {default_dir}graph.txt: " \
            "No such file or directory\n":
        return []
    last = f"file_input={default_dir}output_ecc_100.txt\nfile_output={default_dir}output_ecc_edge_100.txt\n"
    if r.returncode == 0 and out.endswith(last) and out.count("file_input=") == 100:
        return []
    return [f"run without arguments: status {r.returncode}, stdout ends {out[-200:]!r}, stderr {err!r}"]


def main():
    binary, default_dir = sys.argv[1], sys.argv[2]
    problems = [p for case in CASES for p in check(binary, case)]
    problems += check_default_run(binary, default_dir)
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
