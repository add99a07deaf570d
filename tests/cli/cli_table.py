#!/usr/bin/env python3
"""The command lines of the four programs, as one table.

    cli_table.py --bin-dir BUILD --default-data DIR/

Every case runs one command line (after optional preparatory ones) in a fresh
scratch folder that holds the data folder "net/" (by default a triangle with a
tail, ids 0 to 3, and its query files) and checks the exit status, standard
output and standard error (regular expressions; paths are relative to the
scratch folder) and the files of the scratch folder afterwards: the names that
must exist (with their contents, exact or as a pattern) and the names that
must not. Unless a case says otherwise, every file that is not expected must
be absent or unchanged: a failed run creates or changes no file. Beside the
table, graphprep's run without arguments is checked on the data the build
places beside the programs.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402


class Like:
    """A file's expected contents as a regular expression over its text."""

    def __init__(self, pattern):
        self.pattern = pattern


class Link:
    """A file that is a symbolic link to `target`."""

    def __init__(self, target):
        self.target = target


DIR = object()  # a file entry that is a folder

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


# The report of coresearch -s and trusssearch, as a pattern: its header, and rows that end
# with a running time.
CSV_HEADER = r"node id,query k,community number,running time\(ms\)\n"


def csv_rows(*rows):
    return "".join(rf"{r},\d+(\.\d+)?\n" for r in rows)


# 7. coresearch: usage, rejected graphs and search inputs, repeated builds, unwritable outputs
INDEX = "0 2\n1 2\n2 2\n3 1\n4 0\n"  # the core numbers of TRIANGLE_TAIL, and of the extra id n
ONLY_GRAPH = {"net/graph.txt": TRIANGLE_TAIL}


def coresearch_cases():
    cases = [
        Case("coresearch, no arguments", ["coresearch"], 1, err=r"usage: coresearch DIR/ -i\|-s\n",
             files={}),
        Case("coresearch, no mode in an empty folder", ["coresearch", "net/"], 1,
             err=r"usage: coresearch DIR/ -i\|-s\n", files={"net": DIR}),
    ]
    for mode in ("i", ""):
        cases.append(Case(f"coresearch, mode {mode!r}", ["coresearch", "net/", mode], 1,
                          r"input error!\n", files=ONLY_GRAPH))
    # (name, graph.txt: text, None for none or DIR, message after "coresearch: ")
    bad_graphs = [
        ("missing", None, r"cannot open net/graph\.txt: No such file or directory"),
        ("unreadable", DIR, r"cannot open net/graph\.txt: Is a directory"),
        ("word", "0 1\n1 x2\n", r'net/graph\.txt line 2: "x2" is not an integer'),
        ("decimal", "0 1.5\n", r'net/graph\.txt line 1: "1\.5" is not an integer'),
        ("plus sign", "+0 1\n", r'net/graph\.txt line 1: "\+0" is not an integer'),
        ("negative", "0 1\n\n3 -4\n", r"net/graph\.txt line 3: negative node id -4"),
        ("beyond 32 bits", "0 2147483648\n",
         r"net/graph\.txt line 1: node id 2147483648 is too large \(at most 2147483645\)"),
        ("n + 1 beyond 32 bits", "0 2147483646\n",
         r"net/graph\.txt line 1: node id 2147483646 is too large \(at most 2147483645\)"),
        ("largest int", "2147483647 0\n",
         r"net/graph\.txt line 1: node id 2147483647 is too large \(at most 2147483645\)"),
        ("huge", "0 99999999999999999999999\n",
         r"net/graph\.txt line 1: 99999999999999999999999 is out of range"),
        ("unpaired", "0 1\n1 2\n3\n",
         r"net/graph\.txt line 3: the last integer has no partner \(integers come in pairs\)"),
    ]
    for name, graph, message in bad_graphs:
        files = {"net/core_index.txt": "0 0\n", "net/core_querynodes.txt": "0 0\n"}
        if graph is not None:
            files["net/graph.txt"] = graph
        for mode in ("-i", "-s"):
            cases.append(Case(f"coresearch {mode}, bad graph: {name}", ["coresearch", "net/", mode],
                              1, r".*", f"coresearch: {message}\n", files=files,
                              absent=["net/corecom", "net/core_query_index.csv"]))
    # (name, core_index.txt or None, core_querynodes.txt or None, message after "coresearch: ")
    bad_search_inputs = [
        ("index missing", None, "0 2\n",
         r"cannot open net/core_index\.txt: No such file or directory"),
        ("queries missing", INDEX, None,
         r"cannot open net/core_querynodes\.txt: No such file or directory"),
        ("index id beyond n", INDEX + "5 1\n", "0 2\n",
         r"net/core_index\.txt line 6: node id 5 outside 0 to 4"),
        ("index negative id", "-1 1\n", "0 2\n",
         r"net/core_index\.txt line 1: node id -1 outside 0 to 4"),
        ("index negative core", "0 -2\n", "0 2\n",
         r"net/core_index\.txt line 1: negative core number -2"),
        ("index word", "0 two\n", "0 2\n", r'net/core_index\.txt line 1: "two" is not an integer'),
        ("index unpaired", INDEX + "3\n", "0 2\n",
         r"net/core_index\.txt line 6: the last integer has no partner \(integers come in pairs\)"),
        ("index cut inside its last line", INDEX + "3 1", "0 2\n",
         r"net/core_index\.txt ends inside a line: the file was cut; run -i again"),
        ("query id beyond n", INDEX, "0 2\n7 1\n",
         r"net/core_querynodes\.txt line 2: node id 7 outside 0 to 4"),
        ("query negative k", INDEX, "0 2\n1 -1\n", r"net/core_querynodes\.txt line 2: negative k -1"),
        ("query huge k", INDEX, "0 2\n1 4294967296\n",
         r"net/core_querynodes\.txt line 2: k 4294967296 is too large"),
        ("query word", INDEX, "0 2\n1 k\n", r'net/core_querynodes\.txt line 2: "k" is not an integer'),
        ("query unpaired", INDEX, "0 2\n1\n",
         r"net/core_querynodes\.txt line 2: the last integer has no partner \(integers come in "
         r"pairs\)"),
    ]
    for name, index, queries, message in bad_search_inputs:
        # An earlier run's results must stay as they are.
        files = {"net/graph.txt": TRIANGLE_TAIL, "net/corecom/0.txt": "0 1\n-1\n",
                 "net/core_query_index.csv": "old\n"}
        if index is not None:
            files["net/core_index.txt"] = index
        if queries is not None:
            files["net/core_querynodes.txt"] = queries
        cases.append(Case(f"coresearch -s, bad search input: {name}", ["coresearch", "net/", "-s"],
                          1, r"(?:(?!community search).)*", f"coresearch: {message}\n",
                          files=files))
    # A second -i appends a second copy of the index; -s reads the later line of each node,
    # so that the results after two builds are those after one.
    graph = {"net/graph.txt": TRIANGLE_TAIL + "5 5\n",
             "net/core_querynodes.txt": "0 2\n3 2\n0 3\n3 0\n0 2\n6 0\n"}
    once = "0 2\n1 2\n2 2\n3 1\n4 0\n5 0\n6 0\n"
    cases.append(Case("coresearch -i, a second build appends", ["coresearch", "net/", "-i"], 0,
                      r"Graph loading.*", files=graph, before=[["coresearch", "net/", "-i"]],
                      created={"net/core_index.txt": once * 2}))
    searched = {
        "net/corecom/0.txt": "0 1\n0 2\n1 2\n-1\n-1\n0 1\n0 2\n1 2\n-1\n",
        "net/corecom/3.txt": "2 3\n1 2\n0 2\n0 1\n-1\n2 3\n1 2\n0 2\n0 1\n-1\n",
        "net/corecom/6.txt": "-1\n",  # the extra id n: an empty community
        "net/core_query_index.csv": Like(CSV_HEADER + csv_rows("0,2,1", "3,2,1", "0,3,1", "3,0,1",
                                                              "0,2,1", "6,0,1")),
    }
    for builds in (1, 2):
        cases.append(Case(f"coresearch -s after {builds} build(s)", ["coresearch", "net/", "-s"], 0,
                          r"Output folder created!\n.*", files=graph,
                          before=[["coresearch", "net/", "-i"]] * builds, created=searched))
    cases += [
        Case("coresearch -s, the later index line of a node wins", ["coresearch", "net/", "-s"], 0,
             r".*", files={"net/graph.txt": TRIANGLE_TAIL, "net/core_querynodes.txt": "0 2\n",
                           "net/core_index.txt": "0 2\n1 2\n2 2\n3 1\n2 0\n"},
             created={"net/corecom/0.txt": "0 1\n-1\n", "net/core_query_index.csv": None}),
        # No CSV row promises the communities that could not be written.
        Case("coresearch -s, the result folder is a file", ["coresearch", "net/", "-s"], 1,
             r"Failed to create output folder\.\n.*",
             r".*cannot create result folder net/corecom/.*cannot open net/corecom/3\.txt.*",
             files={"net/graph.txt": TRIANGLE_TAIL, "net/core_index.txt": INDEX,
                    "net/core_querynodes.txt": "0 2\n3 1\n", "net/corecom": ""},
             created={"net/core_query_index.csv": Like(CSV_HEADER)}),
        Case("coresearch -s, one community file cannot be opened", ["coresearch", "net/", "-s"], 1,
             r"Failed to create output folder\.\n.*",
             r"coresearch: cannot open net/corecom/0\.txt: Is a directory\n",
             files={"net/graph.txt": TRIANGLE_TAIL, "net/core_index.txt": INDEX,
                    "net/core_querynodes.txt": "0 2\n3 1\n", "net/corecom/0.txt": DIR},
             created={"net/corecom/3.txt": "2 3\n1 2\n0 2\n0 1\n-1\n",
                      "net/core_query_index.csv": None}),
        Case("coresearch -i, the index cannot be opened: the graph is not loaded",
             ["coresearch", "net/", "-i"], 1,
             err=r"coresearch: cannot open net/core_index\.txt: Is a directory\n",
             files={"net/graph.txt": TRIANGLE_TAIL, "net/core_index.txt": DIR}),
    ]
    if os.path.exists("/dev/full"):
        cases.append(Case("coresearch -i, writing the index fails", ["coresearch", "net/", "-i"], 1,
                          r".*", r"coresearch: cannot write net/core_index\.txt: not a regular "
                          r"file\n",
                          files={"net/graph.txt": TRIANGLE_TAIL,
                                 "net/core_index.txt": Link("/dev/full")}))
    return cases



# 8. trusssearch: two runs in one folder, and bad input files. Each bad-input case starts from
# K4 on 0..3 plus the edge {3, 4} (n = 5), a query file and an earlier run's results; a rejected
# graph or query file stops the run before any file is created or changed.
K4_TAIL = "0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n"
EARLIER = {"net/graph.txt": K4_TAIL, "net/truss_querynodes.txt": "3 4\n",
           "net/truss_query.csv": "earlier run\n", "net/trusscom/3.txt": "earlier run\n"}


def trusssearch_cases():
    cases = []
    # (name, files replaced (None: removed), message after "trusssearch: ")
    rejected = [
        ("graph missing", {"net/graph.txt": None},
         r"cannot open net/graph\.txt: No such file or directory"),
        ("graph not integer", {"net/graph.txt": "0 1\n1 x\n"},
         r'net/graph\.txt line 2: "x" is not an integer'),
        ("graph unpaired", {"net/graph.txt": "0 1\n1\n"},
         r"net/graph\.txt line 2: the last integer has no partner \(integers come in pairs\)"),
        ("queries missing", {"net/truss_querynodes.txt": None},
         r"cannot open net/truss_querynodes\.txt: No such file or directory"),
        ("queries unreadable", {"net/truss_querynodes.txt": DIR},
         r"cannot open net/truss_querynodes\.txt: Is a directory"),
        ("id above n", {"net/truss_querynodes.txt": "3 4\n6 3\n"},
         r"net/truss_querynodes\.txt line 2: node id 6 is outside 0 to 5"),
        ("id negative", {"net/truss_querynodes.txt": "3 4\n-1 3\n"},
         r"net/truss_querynodes\.txt line 2: node id -1 is outside 0 to 5"),
        ("not a number", {"net/truss_querynodes.txt": "3 4\n3 four\n"},
         r'net/truss_querynodes\.txt line 2: "four" is not an integer'),
        ("unpaired", {"net/truss_querynodes.txt": "3 4\n3\n"},
         r"net/truss_querynodes\.txt line 2: the last integer has no partner \(integers come in "
         r"pairs\)"),
        ("k beyond 32 bits", {"net/truss_querynodes.txt": "3 4\n3 4294967299\n"},
         r"net/truss_querynodes\.txt line 2: k 4294967299 is too large"),
    ]
    for name, change, message in rejected:
        files = {k: v for k, v in {**EARLIER, **change}.items() if v is not None}
        cases.append(Case(f"trusssearch, {name}", ["trusssearch", "net/"], 1,
                          r"(?:(?!community search: id=).)*", f"trusssearch: {message}\n",
                          files=files))
    cases += [
        Case("trusssearch, the id n is accepted", ["trusssearch", "net/"], 0,
             r"Failed to create output folder\.\nGraph loading\.\.\.\n"
             r"community search: id= 5, k=3\n",
             files={**EARLIER, "net/truss_querynodes.txt": "5 3\n"},
             created={"net/truss_query.csv": Like("earlier run\n" + CSV_HEADER +
                                                  csv_rows("5,3,0")),
                      "net/trusscom/5.txt": ""}),
        # The queries run, but no row promises communities that could not be written.
        Case("trusssearch, the result folder is a file", ["trusssearch", "net/"], 1,
             r"Failed to create output folder\.\n.*community search: id= 3, k=4\n",
             r"trusssearch: cannot create result folder net/trusscom/: File exists\n"
             r"trusssearch: cannot open net/trusscom/3\.txt: Not a directory\n",
             files={**{k: v for k, v in EARLIER.items() if not k.startswith("net/trusscom/")},
                    "net/trusscom": "not a folder\n"},
             created={"net/truss_query.csv": Like("earlier run\n" + CSV_HEADER)}),
    ]
    # The same queries twice in one folder: the second run cannot create the folder, says
    # so, and appends to every file.
    queries = {"net/graph.txt": K4_TAIL, "net/truss_querynodes.txt": "3 4\n4 3\n4 2\n0 9\n"}
    searches = (r"Graph loading\.\.\.\ncommunity search: id= 3, k=4\ncommunity search: id= 4, "
                r"k=3\ncommunity search: id= 4, k=2\ncommunity search: id= 0, k=9\n")
    rows = CSV_HEADER + csv_rows("3,4,1", "4,3,0", "4,2,1", "0,9,0")
    k4 = "0 3\n0 1\n1 3\n0 2\n2 3\n1 2\n-1\n"
    for runs in (1, 2):
        cases.append(Case(f"trusssearch, run {runs} in one folder", ["trusssearch", "net/"], 0,
                          ("Output folder created!\n" if runs == 1 else
                           r"Failed to create output folder\.\n") + searches,
                          files=queries, before=[["trusssearch", "net/"]] * (runs - 1),
                          created={"net/truss_query.csv": Like(rows * runs),
                                   "net/trusscom/3.txt": k4 * runs,
                                   "net/trusscom/4.txt": "3 4\n-1\n" * runs,
                                   "net/trusscom/0.txt": ""}))
    return cases


# 9. graphprep's rejected command lines and inputs: the arguments are echoed first, the load's
# summary lines (checked above) may come before the error, and no file is left behind.
TRIANGLE = "1 2\n2 3\n3 1\n"
K5 = "0 1\n0 2\n0 3\n0 4\n1 2\n1 3\n1 4\n2 3\n2 4\n3 4\n"
LONG = "a" * 240  # a name prefix that fits, while prefix + "graph.e.tmp.<pid>" does not
GRAPHPREP_JOBS = ("graph-ecc", "query-ecc", "graph-cp", "query-cp", "gen-graph", "graph-compact",
                  "to-original", "from-original")
LOADED = r"(?:graphprep: \S*graph\.txt: \d+ lines read, [^\n]*\n)?"


def graphprep_cases():
    # name, arguments after "graphprep", files of net/, stderr pattern (status 1 throughout)
    # and, for a job that failed after writing some files, those files
    rejected = [
        ("unknown job", ["graph-xyz", "net/"], {},
         r'graphprep: unknown job "graph-xyz"; graphprep --help lists the jobs\n'),
        ("case matters", ["Graph-cp", "net/"], {}, r'graphprep: unknown job "Graph-cp".*\n'),
        ("missing directory", ["graph-ecc"], {},
         r"graphprep: graph-ecc: missing arguments; usage: graphprep graph-ecc DIR/\n"),
        ("missing count", ["query-cp", "net/"], {},
         r"graphprep: query-cp: missing arguments; usage: graphprep query-cp DIR/ COUNT "
         r"\[SEED\]\n"),
        ("missing gen-graph count", ["gen-graph", "net/", "set_"], {},
         r"graphprep: gen-graph: missing arguments; usage: graphprep gen-graph DIR/ PREFIX "
         r"COUNT\n"),
        ("negative count", ["query-ecc", "net/", "-3"], {"graph.txt": K5},
         r'graphprep: query-ecc: the count "-3" is not a non-negative number\n'),
        ("count with junk", ["gen-graph", "net/", "set_", "2x"], {"graph.txt": K5},
         r'graphprep: gen-graph: the count "2x" is not a non-negative number\n'),
        ("count beyond int", ["query-cp", "net/", "3000000000"], {"graph.txt": K5},
         r'graphprep: query-cp: the count "3000000000" is not a non-negative number\n'),
        ("graph.txt missing", ["graph-cp", "net/"], {},
         r"graphprep: cannot open net/graph\.txt: No such file or directory\n"),
        ("gzip-compressed graph.txt cut short", ["graph-cp", "net/"],
         {"graph.txt": b"\x1f\x8b\x08 0 1\n"},
         r"graphprep: net/graph\.txt(: cannot decompress its gzip data: | is gzip-compressed, and "
         r"this graphprep was built without gzip ).+\n"),
        ("graph.txt a directory", ["graph-ecc", "net/"], {"graph.txt": DIR},
         r"graphprep: cannot open net/graph\.txt: Is a directory\n"),
        ("output cannot be created", ["graph-cp", "net/" + LONG], {LONG + "graph.txt": TRIANGLE},
         r"graphprep: cannot create net/a+graph\.e: File name too long\n"),
        ("output cannot be renamed into place", ["graph-ecc", "net/"],
         {"graph.txt": TRIANGLE, "edges.txt/x": ""},
         r"graphprep: cannot rename into net/edges\.txt: .+\n"),
        ("id beyond int", ["graph-cp", "net/"], {"graph.txt": "# h\n0 1\n1 2147483648\n"},
         r"graphprep: net/graph\.txt: line 3: node id out of range \(ids must lie in "
         r"0\.\.2147483646\)\n"),
        ("id with n beyond int", ["graph-cp", "net/"], {"graph.txt": "0 1\n2147483647 1\n"},
         r"graphprep: net/graph\.txt: line 2: node id out of range .*\n"),
        ("line number counts lines, not pieces", ["graph-cp", "net/"],
         {"graph.txt": "0 1" + " " * 2000 + "\n1 99999999999\n"}, r"graphprep: .*: line 2: .*\n"),
        ("query on an empty graph", ["query-cp", "net/", "10"], {"graph.txt": ""},
         r"graphprep: net/graph\.txt: no node has four or more neighbours, so no query node can "
         r"be drawn\n"),
        ("query without a node of degree four", ["query-ecc", "net/", "1"],
         {"graph.txt": TRIANGLE},
         r"graphprep: net/graph\.txt: no node has four or more neighbours.*\n"),
        # The first node set's edges are written before the second is found missing.
        ("node set missing", ["gen-graph", "net/", "set_", "2"],
         {"graph.txt": K5, "set_1.txt": "1 0"},
         r"graphprep: cannot open net/set_2\.txt: No such file or directory\n",
         {"net/set_edge_1.txt": "0\n"}),
    ]
    # One node set of K5 cut out by gen-graph: name, set_1.txt, the message after its name
    bad_node_sets = [
        ("empty", "", "does not start with a node count"),
        ("negative count", "-2 0 1", "negative node count -2"),
        ("too few ids", "4 0 1\n", "holds 2 node ids, fewer than its count 4"),
        ("junk id", "3 0 x 1", "node id 2 of 3 is not a number"),
        ("id too large", "2 0 5", "node id 5 is outside the graph's nodes 0..4"),
        ("id negative", "1 -1", "node id -1 is outside the graph's nodes 0..4"),
    ]
    rejected += [(f"node set {name}", ["gen-graph", "net/", "set_", "1"],
                  {"graph.txt": K5, "set_1.txt": text},
                  rf"graphprep: net/set_1\.txt: {re.escape(message)}\n")
                 for name, text, message in bad_node_sets]
    cases = []
    for name, args, files, err, *written in rejected:
        known = args[0] in GRAPHPREP_JOBS  # an unknown job prints the echo alone
        cases.append(Case(f"graphprep, {name}", ["graphprep"] + args, 1,
                          echo(*args) + (".*" if known else ""), LOADED + err,
                          files={"net": DIR, **{"net/" + k: v for k, v in files.items()}},
                          created=written[0] if written else ()))
    return cases


# 10. tandor t on broken graph files: status 1, the message last on standard error, and no
# index file (nor a temporary one) left in the folder.
def tandor_t_cases():
    # name, graph.meta and graph.e (None: neither), message after "tandor: "
    broken = [
        ("no graph files", None, None, r"cannot open net/graph\.meta: No such file or directory"),
        ("meta without counts", "x\n", "",
         r"net/graph\.meta: does not start with two numbers \(node count, edge count\)"),
        ("self loop", "3 2\n", "0 1\n1 1\n",
         r"net/graph\.e: record 2: self loop on node 1; graphprep graph-cp removes self loops"),
        ("repeated edge", "3 2\n", "0 1\n1 0\n",
         r"net/graph\.e: record 2 repeats an earlier edge \(1, 0\); graphprep graph-cp writes each "
         r"edge once"),
        ("node out of range", "2 1\n", "0 2\n",
         r"net/graph\.e: record 1: edge \(0, 2\) names a node outside 0\.\.1"),
    ]
    cases = []
    for name, meta, edges, message in broken:
        files = {"net": DIR} if meta is None else {"net/graph.meta": meta, "net/graph.e": edges}
        cases.append(Case(f"tandor t, {name}", ["tandor", "net/", "t"], 1, r".*",
                          rf"(?:.*\n)?tandor: {message}\n", files=files))
    return cases


CASES += coresearch_cases() + trusssearch_cases() + graphprep_cases() + tandor_t_cases()


def make_files(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        if text is DIR:
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(text, Link):
            os.symlink(text.target, path)
            continue
        with open(path, "wb" if isinstance(text, bytes) else "w") as f:
            f.write(text)


def snapshot(root):
    """Every name under `root`: a file's bytes, None for a folder, ("link",
    target) for a symbolic link, which is never followed."""
    out = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(top, name)
            if os.path.islink(path):
                value = ("link", os.readlink(path))
            elif name in files:
                value = open(path, "rb").read()
            else:
                value = None
            out[os.path.relpath(path, root)] = value
    return out


def run(bins, argv, cwd):
    return subprocess.run(argv, executable=bins[argv[0]], cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)


def content_problem(name, got, want):
    if want is None:
        return None
    if isinstance(want, Like):
        if isinstance(got, bytes) and re.fullmatch(want.pattern, got.decode("utf-8", "replace"),
                                                   re.DOTALL):
            return None
        return f"{name} holds {got!r}, which does not match {want.pattern!r}"
    if got != want.encode():
        return f"{name} holds {got!r}, want {want!r}"
    return None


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
        for name, want in created.items():
            if name not in after:
                problems.append(f"{name} not written")
            else:
                problem = content_problem(name, after[name], want)
                if problem:
                    problems.append(problem)
        for name in case.absent:
            if name in after:
                problems.append(f"{name} exists")
        changed = [n for n in after if n not in created and before.get(n, b"") != after[n]]
        if not case.extra_ok and [n for n in changed if not any(c.startswith(n + "/")
                                                                for c in created)]:
            problems.append(f"files created or changed: {sorted(changed)}")
    return [f"{case.name}: {p}" for p in problems]


def check_default_run(binary, default_dir):
    """graphprep's run without arguments works on the data the build places beside the
    programs (share/communitysearch/graphprep/): all 100 node sets are cut out; when that
    data is missing, the loader names the missing file."""
    r = subprocess.run(["graphprep"], executable=binary, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=120)
    out, err = r.stdout.decode(), r.stderr.decode()
    if not out.startswith("argc=1\nargv[0]=graphprep\n"):
        return [f"graphprep without arguments: no argument echo: {out!r}"]
    if r.returncode == 1 and err == f"graphprep: cannot open {default_dir}graph.txt: " \
            "No such file or directory\n":
        return []
    last = (f"file_input={default_dir}output_ecc_100.txt\n"
            f"file_output={default_dir}output_ecc_edge_100.txt\n")
    if r.returncode == 0 and out.endswith(last) and out.count("file_input=") == 100:
        return []
    return [f"graphprep without arguments: status {r.returncode}, stdout ends {out[-200:]!r}, "
            f"stderr {err!r}"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin-dir", required=True, help="the build folder")
    ap.add_argument("--default-data", required=True,
                    help="the data folder of graphprep's run without arguments")
    args = ap.parse_args()
    bins = {p: os.path.abspath(os.path.join(args.bin_dir, p, p)) for p in PROGRAMS}
    problems = [p for case in CASES for p in check(bins, case)]
    problems += check_default_run(bins["graphprep"], args.default_data)
    return report(problems, f"{len(CASES) + 1} command lines, {len(problems)} problems")


if __name__ == "__main__":
    sys.exit(main())
