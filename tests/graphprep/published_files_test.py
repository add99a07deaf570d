#!/usr/bin/env python3
"""graphprep on files as they are published, and results mapped back to them.

Four tables of command lines, each row with what it must do:
  COMPRESSED  every job on graph.txt compressed with gzip, bzip2, xz and zstd
              (and gen-graph on a gzip node-set file)
              (and gzip in two members) writes the same files and prints the
              same lines as on the plain file; cut-short or damaged data and
              tar archives fail
  NO_EDGE     a file of lines that gives no edge fails with the reason; an
              empty file still gives the empty graph
  LABELS      graph-compact --labels on files of names
  MAPPING     to-original and from-original on each file of the suite
  SEEDS       query-cp and query-ecc with and without a seed

    published_files_test.py GRAPHPREP
"""
import bz2
import ctypes
import ctypes.util
import gzip
import io
import lzma
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402

BINARY = None

# K5 on 0..4, the path 0 - 5 - 6, a header, a repeat, a self loop and tabs:
# nodes 0..4 have four or more neighbours.
GRAPH = ("# FromNodeId\tToNodeId\n0\t1\n0\t2\n0\t3\n0\t4\n1\t2\n1\t3\n1\t4\n2\t3\n2\t4\n3\t4\n"
         "0\t5\n5\t6\n6\t5\n3\t3\n")
NODE_SET = "3 0 1 5\n"
NAMES = "% names\nann bob\nbob cy\ncy ann\nann dee\ndee dee\nbob ann\r\n"


def zstd_compress(data):
    """zstd through the system's libzstd (ctypes), else the zstd command; None without either."""
    name = ctypes.util.find_library("zstd")
    if name:
        lib = ctypes.CDLL(name)
        lib.ZSTD_compressBound.restype = ctypes.c_size_t
        lib.ZSTD_compress.restype = ctypes.c_size_t
        bound = lib.ZSTD_compressBound(ctypes.c_size_t(len(data)))
        out = ctypes.create_string_buffer(bound)
        size = lib.ZSTD_compress(out, ctypes.c_size_t(bound), data, ctypes.c_size_t(len(data)), 3)
        return out.raw[:size]
    if shutil.which("zstd"):
        return subprocess.run(["zstd", "-q", "-c"], input=data, stdout=subprocess.PIPE,
                              check=True).stdout
    return None


def missing(fmt, err):
    """Whether graphprep refused `fmt` as a format this build has no library for; such a
    refusal must name the format, its package and the command that decompresses it."""
    if "this graphprep was built without" not in err:
        return False
    package = {"gzip": "zlib1g-dev", "bzip2": "libbz2-dev", "xz": "liblzma-dev",
               "zstd": "libzstd-dev"}[fmt]
    pattern = (rf"(^|\n)graphprep: (\S+) is {fmt}-compressed, and this graphprep was built "
               rf"without {fmt} \(install {package} and build it again, or decompress the file: "
               rf"{fmt} -dc \2 > FILE\)\n\Z")
    if not re.search(pattern, err):
        sys.exit(f"the refusal of {fmt} does not read {pattern!r}: {err!r}")
    print(f"skipped: {fmt}, which this build of graphprep does not read")
    return True


def two_members(data):
    half = len(data) // 2
    return gzip.compress(data[:half]) + gzip.compress(data[half:])


COMPRESSORS = [("gzip", gzip.compress), ("gzip in two members", two_members),
               ("bzip2", bz2.compress), ("xz", lzma.compress), ("zstd", zstd_compress)]
FORMAT_OF = {"gzip in two members": "gzip"}


def run(args, d, files=None):
    """Runs graphprep with {D} replaced by the folder d; returns status, stdout, stderr."""
    for name, text in (files or {}).items():
        path = os.path.join(d, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode())
    argv = ["graphprep"] + [a.replace("{D}", d) for a in args]
    r = subprocess.run(argv, executable=BINARY, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=60)
    return r.returncode, r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")


def tree(d):
    """Every file below d with its bytes, graph.txt files left out."""
    found = {}
    for root, _, names in os.walk(d):
        for n in names:
            path = os.path.join(root, n)
            if not (n == "graph.txt" and root.rstrip("/") in (d.rstrip("/"), d + "raw")):
                found[os.path.relpath(path, d)] = open(path, "rb").read()
    return found


# job arguments, the raw text in {D}graph.txt (or {D}raw/graph.txt), extra files
COMPRESSED = [
    (["graph-cp", "{D}"], GRAPH, {}),
    (["graph-ecc", "{D}"], GRAPH, {}),
    (["query-cp", "{D}", "10"], GRAPH, {}),
    (["query-ecc", "{D}", "10", "7"], GRAPH, {}),
    (["gen-graph", "{D}", "set_", "1"], GRAPH, {"set_1.txt": NODE_SET}),
    (["graph-compact", "{D}raw/", "{D}net/"], GRAPH, {}),
    (["graph-compact", "--labels", "{D}raw/", "{D}net/"], NAMES, {}),
]


def check_compressed():
    problems = []
    for args, text, extra in COMPRESSED:
        graph = "raw/graph.txt" if args[0] == "graph-compact" else "graph.txt"
        with tempfile.TemporaryDirectory() as scratch:
            d = scratch + "/"
            status, out, err = run(args, d, {graph: text, **extra})
            plain = (status, out.replace(d, "{D}"), err.replace(d, "{D}"), tree(d))
        if status != 0:
            problems.append(f"{' '.join(args)} on the plain file: status {status}: {err}")
            continue
        for fmt, compress in COMPRESSORS:
            data = compress(text.encode())
            if data is None:
                print(f"skipped: {fmt} (no libzstd and no zstd command to make the input)")
                continue
            with tempfile.TemporaryDirectory() as scratch:
                d = scratch + "/"
                status, out, err = run(args, d, {graph: data, **extra})
                got = (status, out.replace(d, "{D}"), err.replace(d, "{D}"), tree(d))
            if missing(FORMAT_OF.get(fmt, fmt), err):
                continue
            if got != plain:
                problems.append(f"{' '.join(args)} on {fmt}: {got[:3]} differs from the plain "
                                f"file's {plain[:3]}, or the files written differ")
    # A node-set file is read as graph.txt is.
    induced = []
    for node_set in (NODE_SET.encode(), gzip.compress(NODE_SET.encode())):
        with tempfile.TemporaryDirectory() as scratch:
            d = scratch + "/"
            status, _, err = run(["gen-graph", "{D}", "set_", "1"], d,
                                 {"graph.txt": GRAPH, "set_1.txt": node_set})
            induced.append(open(d + "set_edge_1.txt").read() if status == 0 else err)
    if induced[1] != induced[0] and not missing("gzip", induced[1]):
        problems.append(f"gen-graph on a gzip node-set file: {induced[1]!r}, not {induced[0]!r}")
    # Cut short, damaged, or followed by bytes that are no member: nothing written.
    damaged = []
    for fmt, compress in COMPRESSORS:
        data = compress(GRAPH.encode() * 50)
        if data is None:
            continue
        name = FORMAT_OF.get(fmt, fmt)
        damaged.append((f"{fmt} cut short", data[:len(data) - 9], name,
                        "the file ends inside the compressed data"))
        middle = bytearray(data)
        for i in range(len(data) // 3, len(data) // 3 + 16):
            middle[i] ^= 0x55
        damaged.append((f"{fmt} damaged", bytes(middle), name, ".+"))
    damaged.append(("gzip with trailing bytes", gzip.compress(GRAPH.encode()) + b"junk", "gzip",
                    ".+"))
    damaged.append(("only the gzip magic", b"\x1f\x8b", "gzip",
                    "the file ends inside the compressed data"))
    # A published .tar.bz2 holds its edge list inside a tar archive.
    archive = io.BytesIO()
    with tarfile.open(fileobj=archive, mode="w") as tar:
        member = tarfile.TarInfo("out.edges")
        member.size = len(GRAPH)
        tar.addfile(member, io.BytesIO(GRAPH.encode()))
    for fmt, data in (("plain", archive.getvalue()), ("bzip2", bz2.compress(archive.getvalue()))):
        with tempfile.TemporaryDirectory() as scratch:
            d = scratch + "/"
            status, _, err = run(["graph-cp", "{D}"], d, {"graph.txt": data})
            if missing(fmt, err):
                continue
            want = (f"graphprep: {d}graph.txt is a tar archive, not a text edge list; extract the "
                    f"edge list from it first (tar -xf {d}graph.txt)\n")
            if status != 1 or err != want:
                problems.append(f"tar archive, {fmt}: status {status}, stderr {err!r}")
    for what, data, fmt, reason in damaged:
        with tempfile.TemporaryDirectory() as scratch:
            d = scratch + "/"
            status, _, err = run(["graph-cp", "{D}"], d, {"graph.txt": data})
            if missing(fmt, err):
                continue
            pattern = re.escape(f"graphprep: {d}graph.txt: cannot decompress its {fmt} data: ") \
                + reason + "\n"
            if status != 1 or not re.fullmatch(pattern, err, re.DOTALL) \
                    or set(os.listdir(d)) != {"graph.txt"}:
                problems.append(f"{what}: status {status}, stderr {err!r}, files "
                                f"{sorted(os.listdir(d))}")
    return problems


SUMMARY = r"graphprep: {D}graph\.txt: \d+ lines read, 0 edges kept; [^\n]*\n"

# graph.txt, status, stderr pattern after the summary line ({D} the folder), files written
NO_EDGE = [
    ("names", "alice bob\nbob carol\n", 1,
     "graphprep: {D}graph.txt gives no edge: no line starts with a digit; for node names use "
     "graphprep graph-compact --labels\n"),
    ("comments only", "# nodes: 0\n% none\n", 1,
     "graphprep: {D}graph.txt gives no edge: no line starts with a digit; .*\n"),
    ("self loops only", "5 5\n7\t7\n", 1,
     "graphprep: {D}graph.txt gives no edge: every edge line is a self loop\n"),
    ("one id a line", "1\n2\n3\n", 1,
     "graphprep: {D}graph.txt gives no edge: no line that starts with a digit holds a second "
     "node id\n"),
    ("no number in column 2", "1 .5\n2 .7\n", 1,
     "graphprep: {D}graph.txt gives no edge: no line that starts with a digit holds two node ids "
     "in a file of 2 columns\n"),
    ("empty file", "", 0, ""),
]


def check_no_edge():
    problems = []
    jobs = [["graph-cp", "{D}"], ["graph-ecc", "{D}"], ["query-ecc", "{D}", "0"],
            ["gen-graph", "{D}", "s", "0"], ["graph-compact", "{D}", "{D}out/"]]
    for what, text, status, err in NO_EDGE:
        for args in jobs:
            with tempfile.TemporaryDirectory() as scratch:
                d = scratch + "/"
                got, _, stderr = run(args, d, {"graph.txt": text})
                pattern = SUMMARY.replace("{D}", re.escape(d)) + \
                    ".*".join(re.escape(p.replace("{D}", d)) for p in err.split(".*"))
                written = sorted(set(os.listdir(d)) - {"graph.txt"})
                if got != status or not re.fullmatch(pattern, stderr, re.DOTALL) or \
                        (status != 0 and written):
                    problems.append(f"no edge, {what}, {args[0]}: status {got}, stderr "
                                    f"{stderr!r}, files {written}")
    return problems


# name, raw graph.txt, status, graph.txt, node_ids.txt, stderr pattern
LABELS = [
    ("names in order of first appearance", NAMES, 0, "0 1\n0 2\n0 3\n1 2\n",
     "ann\nbob\ncy\ndee\n",
     r"graphprep: {D}raw/graph\.txt: 7 lines read, 4 edges kept; skipped: 1 comment lines, 0 "
     r"with fewer than two names, 1 self loops, 1 repeats\n"),
    ("numbers are names too, kept as written", "10 20\n20 05\n# x\n", 0, "0 1\n1 2\n",
     "10\n20\n05\n", r".*2 edges kept.*\n"),
    ("tabs, carriage returns, extra fields, a lone field, no last line feed",
     "a\tb\t0.5\r\nb\r\nc  a", 0, "0 1\n0 2\n", "a\nb\nc\n",
     r".*: 3 lines read, 2 edges kept; skipped: 0 comment lines, 1 with fewer than two names.*\n"),
    ("a line longer than 1023 bytes", "x" * 1500 + " y\ny " + "z" * 2000 + "\n", 0,
     "0 1\n1 2\n", "x" * 1500 + "\ny\n" + "z" * 2000 + "\n", r".*: 2 lines read, 2 edges kept.*\n"),
    ("a name met only in a self loop is no node", "q q\nr s\n", 0, "0 1\n", "r\ns\n",
     r".*1 edges kept.*\n"),
    ("empty file", "", 0, "", "", r".*: 0 lines read, 0 edges kept.*\n"),
    ("comments only", "# a\n% b\n", 1, None, None,
     r".*\ngraphprep: {D}raw/graph\.txt gives no edge: every line is a comment \(# or %\)\n"),
    ("self loops only", "a a\n", 1, None, None,
     r".*\ngraphprep: {D}raw/graph\.txt gives no edge: every edge line is a self loop\n"),
    ("no line of two names", "a\n\nb\n", 1, None, None,
     r".*\ngraphprep: {D}raw/graph\.txt gives no edge: no line holds two names\n"),
    ("a NUL byte", "a b\nc\0d\n", 1, None, None,
     r"graphprep: {D}raw/graph\.txt line 2: a NUL byte; this is a binary file, not a text edge "
     r"list\n"),
]


def check_labels():
    problems = []
    for name, text, status, graph, ids, err in LABELS:
        with tempfile.TemporaryDirectory() as scratch:
            d = scratch + "/"
            got, out, stderr = run(["graph-compact", "--labels", "{D}raw/", "{D}net/"], d,
                                   {"raw/graph.txt": text})
            pattern = re.escape(d).join(err.split("{D}"))
            if got != status or not re.fullmatch(pattern, stderr, re.DOTALL):
                problems.append(f"labels, {name}: status {got}, stderr {stderr!r}")
            if status != 0:
                if os.path.exists(d + "net"):
                    problems.append(f"labels, {name}: the failed run created net/")
                continue
            for f, want in (("graph.txt", graph), ("node_ids.txt", ids)):
                have = open(d + "net/" + f).read()
                if have != want:
                    problems.append(f"labels, {name}: net/{f} is {have[:200]!r}, not {want[:200]!r}")
            if "Loading names...\nDeduplicating...\nGraph compacted: n=" not in out:
                problems.append(f"labels, {name}: standard output {out!r}")
    return problems


# The network of MAPPING: names, one with a comma and one with a double quote.
NET_NAMES = "ann\nbob\ncy\nd,e\n\"f\"\n"

# name, file (below the folder), its text, layout option, status, stdout or stderr pattern
MAPPING = [
    ("community file", "net/corecom/17.txt", "0 1\n1 2\n-1\n-1\n", None, 0,
     "ann bob\nbob cy\n-1\n-1\n"),
    ("truss community file with a prefix", "net/a_trusscom/3.txt", "2 3\n-1\n", None, 0,
     "cy d,e\n-1\n"),
    ("baseline result with its count line", "net/output_clique_2.txt", "3\n0 1 2 ", None, 0,
     "3\nann bob cy "),
    ("query1.txt", "net/query1.txt", "4\n0\n", None, 0, "\"f\"\nann\n"),
    ("mode g's query file", "net/query_100_2.txt", "0 1 \n2 3 \n", None, 0,
     "ann bob \ncy d,e \n"),
    ("core queries: only the nodes map", "net/core_querynodes.txt", "1 1\n2\t2\n", None, 0,
     "bob 1\ncy\t2\n"),
    ("truss queries", "net/truss_querynodes.txt", "0 4 3 1\n", None, 0, "ann 4 d,e 1\n"),
    ("core CSV, header lines kept, names quoted", "net/core_query_index.csv",
     "node id,query k,community number,running time(ms)\n3,2,1,0.01\n4,2,1,0\n"
     "node id,query k,community number,running time(ms)\n0,3,1,1e-05\n", None, 0,
     "node id,query k,community number,running time(ms)\n\"d,e\",2,1,0.01\n\"\"\"f\"\"\",2,1,0\n"
     "node id,query k,community number,running time(ms)\nann,3,1,1e-05\n"),
    ("truss CSV", "net/truss_query.csv", "1,4,0,2\n", None, 0, "bob,4,0,2\n"),
    ("cpm_query.csv has no node column", "net/cpm_query.csv", "1,2,,1,3,900\n", None, 0,
     "1,2,,1,3,900\n"),
    ("tandor q's query file", "q.txt", "# mine\n\nk=3 0 1\n  # 9\n2\t1\n", "queries", 0,
     "# mine\n\nk=3 ann bob\n  # 9\ncy\tbob\n"),
    ("tandor q's output", "answers.txt", "1\t3\t3\t0 1 2\n2\t0\t0\t\n", "answers", 0,
     "1\t3\t3\tann bob cy\n2\t0\t0\t\n"),
    ("a layout named for a known file", "net/query1.txt", "0 1\n", "node-k", 0, "ann 1\n"),
    ("a gzip file", "net/query1.txt", gzip.compress(b"1\n"), None, 0, "bob\n"),
    ("an id outside node_ids.txt", "net/corecom/1.txt", "0 1\n-1\n1 5\n", None, 1,
     r"graphprep: {D}net/corecom/1\.txt line 3: \"5\" is not a compact node id of "
     r"{D}net/node_ids\.txt \(0 to 4\)\n"),
    ("a word where an id belongs", "net/query1.txt", "0\nx\n", None, 1,
     r"graphprep: {D}net/query1\.txt line 2: \"x\" is not a compact node id .*\n"),
    ("a negative id", "net/query_100_5.txt", "-1 \n", None, 1, r".*line 1: \"-1\" is not .*\n"),
    ("an unknown file name", "mine.txt", "0 1\n", None, 1,
     r"graphprep: to-original: {D}mine\.txt is no file of the suite that it knows by name; name "
     r"its layout with --layout \(nodes, counted, header, node-k, community, csv, queries, "
     r"answers, none\)\n"),
    ("an unknown layout", "mine.txt", "0 1\n", "rows", 1,
     r"graphprep: to-original: unknown layout \"rows\"; the layouts: nodes, .*\n"),
    ("a line that is no CSV row", "net/truss_query.csv", "1,4,0,2\n7\n", None, 1,
     r"graphprep: {D}net/truss_query\.csv line 2: not a CSV row \"node,\.\.\.\"\n"),
    ("a line that is no answer", "a.txt", "1\t3\t0 1\n", "answers", 1,
     r"graphprep: {D}a\.txt line 1: not a line of tandor q's output .*\n"),
    ("a missing file", "net/query1.txt", None, None, 1,
     r"graphprep: cannot open {D}net/query1\.txt: No such file or directory\n"),
]

# name, file, its text, status, stdout or stderr pattern (from-original)
FROM_ORIGINAL = [
    ("names back to compact ids", "net/trusscom/1.txt", "cy d,e\n-1\n", 0, "2 3\n-1\n"),
    ("CSV fields unquoted", "net/core_query_index.csv", "\"d,e\",2,1,0\n\"\"\"f\"\"\",2,1,0\n", 0,
     "3,2,1,0\n4,2,1,0\n"),
    ("k is no name", "net/core_querynodes.txt", "ann 2\n", 0, "0 2\n"),
    ("a name not in node_ids.txt", "net/core_querynodes.txt", "ann 2\nzed 3\n", 1,
     r"graphprep: {D}net/core_querynodes\.txt line 2: \"zed\" is not in {D}net/node_ids\.txt\n"),
]


def check_mapping():
    problems = []
    for name, path, text, layout, status, expected in MAPPING:
        for job in ("to-original",):
            with tempfile.TemporaryDirectory() as scratch:
                d = scratch + "/"
                files = {"net/node_ids.txt": NET_NAMES}
                if text is not None:
                    files[path] = text
                args = [job, "{D}net/", "{D}" + path] + (["--layout", layout] if layout else [])
                got, out, err = run(args, d, files)
                if isinstance(text, bytes) and missing("gzip", err):
                    continue
                if status == 0:
                    ok = got == 0 and out == expected and err == ""
                    if ok and layout != "node-k" and isinstance(text, str):
                        # The round trip gives the file back.
                        files[path + ".orig"] = out
                        back = run(["from-original", "{D}net/", "{D}" + path + ".orig", "--layout",
                                    layout or LAYOUT_OF[path.rsplit("/", 1)[-1]]], d, files)
                        ok = back == (0, text, "")
                        if not ok:
                            problems.append(f"mapping, {name}: from-original gives {back!r}")
                            continue
                else:
                    pattern = re.escape(d).join(expected.split("{D}"))
                    ok = got == status and out == "" and re.fullmatch(pattern, err, re.DOTALL)
                if not ok:
                    problems.append(f"mapping, {name}: status {got}, stdout {out!r}, stderr {err!r}")
    for name, path, text, status, expected in FROM_ORIGINAL:
        with tempfile.TemporaryDirectory() as scratch:
            d = scratch + "/"
            got, out, err = run(["from-original", "{D}net/", "{D}" + path], d,
                                {"net/node_ids.txt": NET_NAMES, path: text})
            if status == 0:
                ok = (got, out, err) == (0, expected, "")
            else:
                pattern = re.escape(d).join(expected.split("{D}"))
                ok = got == status and out == "" and re.fullmatch(pattern, err, re.DOTALL)
            if not ok:
                problems.append(f"from-original, {name}: status {got}, stdout {out!r}, "
                                f"stderr {err!r}")
    # node_ids.txt as from-original needs it: every line a different, non-empty name.
    for ids, err in (("a\nb\na\n", r"graphprep: {D}net/node_ids\.txt line 3 repeats line 1 \(\"a\"\)\n"),
                     ("a\n\nb\n", r"graphprep: {D}net/node_ids\.txt line 2 is empty\n")):
        with tempfile.TemporaryDirectory() as scratch:
            d = scratch + "/"
            got, out, stderr = run(["from-original", "{D}net/", "{D}net/query1.txt"], d,
                                   {"net/node_ids.txt": ids, "net/query1.txt": "a\n"})
            if got != 1 or out or not re.fullmatch(re.escape(d).join(err.split("{D}")), stderr):
                problems.append(f"from-original, node_ids.txt {ids!r}: status {got}, stderr "
                                f"{stderr!r}")
    # End to end: sparse SNAP ids through graph-compact and back.
    with tempfile.TemporaryDirectory() as scratch:
        d = scratch + "/"
        run(["graph-compact", "{D}raw/", "{D}net/"], d,
            {"raw/graph.txt": "718828 9\n9 40\n40 718828\n"})
        got = run(["to-original", "{D}net", "{D}net/query1.txt"], d, {"net/query1.txt": "2\n0\n"})
        if got != (0, "718828\n9\n", ""):
            problems.append(f"to-original after graph-compact: {got!r}")
    return problems


LAYOUT_OF = {"17.txt": "community", "3.txt": "community", "output_clique_2.txt": "counted",
             "query1.txt": "nodes", "query_100_2.txt": "nodes", "core_querynodes.txt": "node-k",
             "truss_querynodes.txt": "node-k", "core_query_index.csv": "csv",
             "truss_query.csv": "csv", "cpm_query.csv": "none"}


def expected_default_draws(graph_rows, q):
    """The nodes of an unseeded run: glibc's rand() as a process that never seeds it draws."""
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    libc.srand(1)
    n = len(graph_rows)
    out = []
    for _ in range(q):
        while True:
            r = libc.rand() % n
            if len(graph_rows[r]) >= 4:
                out.append(r)
                break
    return out


# arguments, status, stderr pattern
SEED_ERRORS = [
    (["query-cp", "{D}", "5", "-1"], r'graphprep: query-cp: the seed "-1" is not a number from '
                                     r'0 to 9223372036854775807\n'),
    (["query-ecc", "{D}", "5", "x"], r'graphprep: query-ecc: the seed "x" is not a number .*\n'),
    (["query-cp", "{D}", "5", "9223372036854775808"], r'graphprep: query-cp: the seed .*\n'),
]


def check_seeds():
    problems = []
    # A graph with many nodes of degree four: a ring where each node links to the next four.
    n = 200
    edges = {(i, (i + j) % n) for i in range(n) for j in range(1, 5)}
    text = "".join(f"{u} {v}\n" for u, v in sorted(edges))
    rows = [set() for _ in range(n)]
    for u, v in edges:
        rows[u].add(v)
        rows[v].add(u)

    def draw(job, *extra):
        with tempfile.TemporaryDirectory() as scratch:
            d = scratch + "/"
            status, _, err = run([job, "{D}", "30", *extra], d, {"graph.txt": text})
            name = "query1.txt" if job == "query-cp" else "query_ecc.txt"
            if status != 0:
                problems.append(f"{job} {' '.join(extra)}: status {status}: {err}")
                return ""
            return open(d + name).read()

    today = "".join(f"{r}\n" for r in expected_default_draws(rows, 30))
    if draw("query-cp") != today:
        problems.append("query-cp without a seed no longer draws what the unseeded rand() draws")
    for job in ("query-cp", "query-ecc"):
        a, again, b, zero = draw(job, "1"), draw(job, "1"), draw(job, "2"), draw(job, "0")
        if a != again:
            problems.append(f"{job}: seed 1 drew different nodes in two runs")
        if len({a, b, zero, draw(job)}) != 4:
            problems.append(f"{job}: seeds 0, 1, 2 and no seed do not draw four different sets")
        ids = [int(x.split()[-1]) for x in a.splitlines()[(job == "query-ecc"):]]
        if len(ids) != 30 or any(len(rows[r]) < 4 for r in ids):
            problems.append(f"{job} seed 1: not 30 nodes of degree four or more: {a!r}")
    for args, err in SEED_ERRORS:
        with tempfile.TemporaryDirectory() as scratch:
            d = scratch + "/"
            status, _, stderr = run(args, d, {"graph.txt": text})
            if status != 1 or not re.search(err, stderr) or os.listdir(d) != ["graph.txt"]:
                problems.append(f"{' '.join(args)}: status {status}, stderr {stderr!r}")
    return problems


def main():
    global BINARY
    BINARY = sys.argv[1]
    problems = check_compressed() + check_no_edge() + check_labels() + check_mapping() + \
        check_seeds()
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
