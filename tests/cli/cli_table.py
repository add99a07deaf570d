#!/usr/bin/env python3
"""The command-line habits of the four programs, as a table of command lines.

    cli_table.py --bin-dir BUILD

Every case runs one command line (after optional preparatory ones) in a fresh
scratch folder that holds the data folder "net/" (a triangle with a tail, ids
0 to 3) and checks the exit status, standard output and standard error
(regular expressions; paths are relative to the scratch folder) and the files of
the scratch folder afterwards: the names that must exist and the names that
must not. Unless a case says otherwise, every file that is not expected must
be absent: a failed run creates or changes no file.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402

TRIANGLE_TAIL = "0 1\n1 2\n0 2\n2 3\n"
BASE = {"net/graph.txt": TRIANGLE_TAIL, "net/core_querynodes.txt": "0 2\n",
        "net/truss_querynodes.txt": "0 3\n"}
PROGRAMS = ("tandor", "coresearch", "trusssearch", "graphprep")
SUMMARY = (r"graphprep: net/graph\.txt: 4 lines read, 4 edges kept; skipped: 0 not starting "
           r"with a digit, 0 not of 2 columns, 0 without a number in column 2, 0 self loops, "
           r"0 repeats\n")


# The index of net/ that mode q reads.
Q_BEFORE = [["graphprep", "graph-cp", "net/"], ["tandor", "net/", "t"]]


def echo(*args):
    argv = ["graphprep"] + list(args)
    return re.escape(f"argc={len(argv)}\n" + "".join(f"argv[{i}]={a}\n"
                                                     for i, a in enumerate(argv)))


class Case:
    def __init__(self, name, argv, status, out=r"", err=r"", files=None, created=(),
                 absent=(), before=(), extra_ok=False):
        self.name, self.argv, self.status = name, argv, status
        self.out, self.err = out, err
        self.files = dict(BASE if files is None else files)
        self.created, self.absent, self.before = created, absent, before
        self.extra_ok = extra_ok  # other new files may appear (a successful run's own outputs)


def help_cases():
    cases = []
    for prog in PROGRAMS:
        for flag in ("-h", "--help"):
            cases.append(Case(f"{prog} {flag}", [prog, flag], 0,
                              rf"usage: {prog} .*\nexample:\n  .*\n"))
        cases.append(Case(f"{prog} --version", [prog, "--version"], 0, rf"{prog} \d+\.\d+\.\d+\n"))
    return cases


CASES = help_cases() + [
    # 1. wrong command lines keep their message, fail, and create nothing
    Case("tandor, one argument", ["tandor", "net/"], 255, r"tandor dir  o\(opt\) .*\n"),
    Case("tandor, unknown option", ["tandor", "net/", "x"], 255, r"cannot recognize the option\n"),
    Case("coresearch, unknown mode", ["coresearch", "net/", "-x"], 1, r"input error!\n"),
    Case("coresearch, no mode", ["coresearch", "net/"], 1, err=r"usage: coresearch DIR/ -i\|-s\n"),
    Case("trusssearch, no directory", ["trusssearch"], 1,
         err=r"usage: trusssearch <data directory>/\n"),
    Case("graphprep, unknown job", ["graphprep", "foo", "net/"], 1, echo("foo", "net/"),
         r'graphprep: unknown job "foo"; graphprep --help lists the jobs\n'),
    Case("graphprep, help after a job name is no job", ["graphprep", "graph-cp"], 1,
         echo("graph-cp"), r"graphprep: graph-cp: missing arguments; .*\n"),
    # 2. a rejected input creates or changes no file
    Case("coresearch -i, bad graph", ["coresearch", "net/", "-i"], 1, r"Graph loading\.\.\.\n",
         r"coresearch: net/graph\.txt line 2: \"x\" is not an integer\n",
         files={"net/graph.txt": "0 1\n1 x\n"}, absent=["net/core_index.txt"]),
    Case("coresearch -s, bad graph", ["coresearch", "net/", "-s"], 1,
         err=r"coresearch: net/graph\.txt line 1: negative node id -1\n",
         files={"net/graph.txt": "-1 1\n", "net/core_index.txt": "0 0\n",
                "net/core_querynodes.txt": "0 0\n"},
         absent=["net/corecom", "net/core_query_index.csv"]),
    Case("coresearch -s, missing index", ["coresearch", "net/", "-s"], 1,
         err=r"coresearch: cannot open net/core_index\.txt: No such file or directory\n",
         absent=["net/corecom", "net/core_query_index.csv"]),
    Case("trusssearch, bad query", ["trusssearch", "net/"], 1,
         err=r"trusssearch: net/truss_querynodes\.txt line 1: node id 9 is outside 0 to 4\n",
         files={"net/graph.txt": TRIANGLE_TAIL, "net/truss_querynodes.txt": "9 3\n"},
         absent=["net/trusscom", "net/truss_query.csv"]),
    Case("trusssearch, a word as directory", ["trusssearch", "--helpx"], 1,
         err=r"trusssearch: cannot open --helpxgraph\.txt: No such file or directory\n",
         absent=["--helpxtrusscom", "--helpxtruss_query.csv"]),
    # 3. a directory without its trailing "/"
    Case("coresearch -i, net without /", ["coresearch", "net", "-i"], 0,
         r"Graph loading\.\.\.\nBuilding Core Index\.\.\.\n.*",
         created=["net/core_index.txt"], absent=["netcore_index.txt"]),
    Case("coresearch -s, net without /", ["coresearch", "net", "-s"], 0, r"Output folder created!\n.*",
         before=[["coresearch", "net/", "-i"]],
         created=["net/corecom/0.txt", "net/core_query_index.csv"],
         absent=["netcorecom", "netcore_query_index.csv"], extra_ok=True),
    Case("trusssearch, net without /", ["trusssearch", "net"], 0, r"Output folder created!\n.*",
         created=["net/trusscom/0.txt", "net/truss_query.csv"], absent=["nettrusscom"]),
    Case("graphprep graph-cp, net without /", ["graphprep", "graph-cp", "net"], 0,
         echo("graph-cp", "net") + ".*", SUMMARY, created=["net/graph.meta", "net/graph.e"]),
    Case("tandor t, net without /", ["tandor", "net", "t"], 0, r".*processing  time.*", r".*",
         before=[["graphprep", "graph-cp", "net/"]], created=["net/index.bin"],
         absent=["netindex.bin"], extra_ok=True),
    Case("tandor o, missing folder keeps its message", ["tandor", "none", "o"], 1,
         r"generate query node set please\n"),
    Case("the prefix rule stays when the prefixed file exists", ["coresearch", "net", "-i"], 0,
         r"Graph loading.*", files={**BASE, "netgraph.txt": "5 6\n"},
         created=["netcore_index.txt"], absent=["net/core_index.txt"]),
    Case("the prefix rule stays without a directory", ["coresearch", "pre_", "-i"], 0,
         r"Graph loading.*", files={"pre_graph.txt": "5 6\n"}, created=["pre_core_index.txt"]),
    # 4. graphprep's load summary and rejected files
    Case("graphprep, every skipped line counted", ["graphprep", "graph-ecc", "net/"], 0,
         echo("graph-ecc", "net/") + ".*",
         r"graphprep: net/graph\.txt: 10 lines read, 2 edges kept; skipped: 2 not starting "
         r"with a digit, 1 not of 2 columns, 1 without a number in column 2, 1 self loops, "
         r"3 repeats\n",
         files={"net/graph.txt": "# SNAP header\n 4 5\n1 2\n2 1\n1 2 7\n3 .5\n6 6\n1 2\n2 1\n"
                                 "2 3\n"},
         created=["net/edges.txt"]),
    Case("graphprep, gzip file cut short", ["graphprep", "graph-cp", "net/"], 1,
         echo("graph-cp", "net/"),
         r"graphprep: net/graph\.txt(: cannot decompress its gzip data: the file ends inside "
         r"the compressed data| is gzip-compressed, and this graphprep was built without gzip "
         r".*)\n",
         files={"net/graph.txt": b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03"},
         absent=["net/graph.meta", "net/graph.e"]),
    Case("graphprep, NUL byte", ["graphprep", "graph-cp", "net/"], 1, echo("graph-cp", "net/") + ".*",
         r"graphprep: net/graph\.txt line 2: a NUL byte; this is a binary file, not a text "
         r"edge list\n", files={"net/graph.txt": b"0 1\n1 \x002\n"},
         absent=["net/graph.meta", "net/graph.e"]),
    Case("graphprep, no edge at all", ["graphprep", "graph-ecc", "net/"], 1, r".*",
         r"graphprep: .*: 2 lines read, 0 edges kept; .*\ngraphprep: net/graph\.txt gives no "
         r"edge: no line starts with a digit; for node names use graphprep graph-compact "
         r"--labels\n", files={"net/graph.txt": "# a\n 1 2\n"}, absent=["net/edges.txt"]),
    # 5. graph-compact
    Case("graphprep graph-compact, sparse SNAP ids", ["graphprep", "graph-compact", "raw/", "out/"],
         0, echo("graph-compact", "raw/", "out/") + r"Loading text, num_cnt=2\.\.\.\n"
         r"Deduplicating\.\.\.\nGraph compacted: n=4, m=8\n",
         r"graphprep: raw/graph\.txt: 7 lines read, 4 edges kept; .*\n",
         files={"raw/graph.txt": "# FromNodeId\tToNodeId\n718828\t9\n9\t718828\n9\t40\n40\t718828\n"
                                 "5\t5\n40\t3\n"},
         created={"out/graph.txt": "0 2\n1 2\n1 3\n2 3\n", "out/node_ids.txt": "3\n9\n40\n718828\n"}),
    Case("coresearch reads graph-compact's output", ["coresearch", "out/", "-i"], 0,
         r"Graph loading.*maxdegree=3, maxcore=2 \n.*",
         files={"raw/graph.txt": "718828 9\n9 40\n40 718828\n40 3\n"},
         before=[["graphprep", "graph-compact", "raw/", "out/"]],
         created={"out/core_index.txt": "0 1\n1 2\n2 2\n3 2\n4 0\n"}, extra_ok=True),
    Case("graphprep graph-compact, failed load creates no folder",
         ["graphprep", "graph-compact", "raw/", "out/"], 1, r".*", r"graphprep: .*NUL byte.*\n",
         files={"raw/graph.txt": b"1 2\n\x00"}, absent=["out"]),
    # 6. tandor q: answers on standard output, its report, and bad input that prints nothing
    Case("tandor q, one line per community", ["tandor", "net/", "q", "q.txt"], 0,
         r"1\t3\t3\t0 1 2\n2\t2\t4\t0 1 2 3\n3\t0\t0\t\n",
         r"3 queries, 2 communities; time per query: median \d+ ns, mean \d+ ns\n",
         files={**BASE, "q.txt": "# node 1, nodes 1 and 3 at k 2, node 3 at k 3\n1\nk=2 3 1\nk=3 3\n"},
         before=Q_BEFORE, created=["net/cpm_query.csv"]),
    Case("tandor q, no query file named", ["tandor", "net/", "q"], 1,
         err=r"tandor: mode q needs a query file: tandor DIR/ q FILE\n", before=Q_BEFORE,
         absent=["net/cpm_query.csv"]),
    Case("tandor q, missing query file", ["tandor", "net/", "q", "none.txt"], 1,
         err=r"tandor: cannot open none\.txt: No such file or directory\n", before=Q_BEFORE,
         absent=["net/cpm_query.csv"]),
    Case("tandor q, node outside the index", ["tandor", "net/", "q", "q.txt"], 1,
         err=r"tandor: q\.txt line 2: node 4 is outside the index of net/, which holds 4 nodes\n",
         files={**BASE, "q.txt": "1\n0 4\n"}, before=Q_BEFORE, absent=["net/cpm_query.csv"]),
    Case("tandor q, missing index", ["tandor", "net/", "q", "q.txt"], 1,
         err=r"tandor: .*index\.sum: No such file or directory.*\n",
         files={**BASE, "q.txt": "1\n"}, absent=["net/cpm_query.csv"]),
    Case("graphprep graph-compact onto its own input", ["graphprep", "graph-compact", "net/", "net/"],
         1, r".*", r"graphprep: graph-compact: net/graph\.txt would be overwritten .*\n"),
]


def make_files(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(text, bytes) else "w") as f:
            f.write(text)


def snapshot(root):
    out = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(top, name)
            out[os.path.relpath(path, root)] = open(path, "rb").read() if name in files else None
    return out


def run(bins, argv, cwd):
    return subprocess.run(argv, executable=bins[argv[0]], cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)


def check(bins, case):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        make_files(scratch, case.files)
        for step in case.before:
            r = run(bins, step, scratch)
            if r.returncode != 0:
                return [f"{case.name}: preparatory {step} failed: {r.stderr.decode()}"]
        before = snapshot(scratch)
        r = run(bins, case.argv, scratch)
        if r.returncode != case.status:
            problems.append(f"status {r.returncode}, want {case.status}")
        for stream, got, want in (("stdout", r.stdout, case.out), ("stderr", r.stderr, case.err)):
            if not re.fullmatch(want, got.decode("utf-8", "replace"), re.DOTALL):
                problems.append(f"{stream} {got.decode('utf-8', 'replace')[:600]!r} does not "
                                f"match {want!r}")
        after = snapshot(scratch)
        created = case.created if isinstance(case.created, dict) else dict.fromkeys(case.created)
        for name, text in created.items():
            if name not in after:
                problems.append(f"{name} not written")
            elif text is not None and after[name] != text.encode():
                problems.append(f"{name} holds {after[name]!r}, want {text!r}")
        for name in case.absent:
            if name in after:
                problems.append(f"{name} exists")
        changed = [n for n in after if n not in created and before.get(n, b"") != after[n]]
        if not case.extra_ok and [n for n in changed if not any(c.startswith(n + "/")
                                                                for c in created)]:
            problems.append(f"files created or changed: {sorted(changed)}")
    return [f"{case.name}: {p}" for p in problems]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin-dir", required=True, help="the build folder")
    args = ap.parse_args()
    bins = {p: os.path.abspath(os.path.join(args.bin_dir, p, p)) for p in PROGRAMS}
    problems = [p for case in CASES for p in check(bins, case)]
    return report(problems, f"{len(CASES)} command lines, {len(problems)} problems")


if __name__ == "__main__":
    sys.exit(main())
