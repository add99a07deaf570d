#!/usr/bin/env python3
"""End-to-end fault tests: the four programs given missing, empty, malformed,
truncated and lying input files, files where folders are expected and the
reverse, a data folder they may not write, and writes that fail.

Every case starts from a scratch copy of the karate fixture (tests/golden/karate)
and runs one command. A case that must fail has to end with a non-zero status,
a message on standard error that starts with the program's name and names the
file at fault, no sanitizer report, no temporary file left behind, and no file
under a final name that differs both from what was there before and from the
complete file a good run writes (the golden expected outputs). A case that must
succeed has to end with status 0 and no sanitizer report.

  fault_test.py --bin-tandor B ... --group GROUP   run one group of cases
  fault_test.py --list                             list the groups

Writes are made to fail in two ways: by a file size limit (RLIMIT_FSIZE with
SIGXFSZ ignored, so write() returns EFBIG as on a full disk, for any user) and
by a final name replaced with a link to /dev/full. An unwritable data folder is
made by clearing its write bits; the superuser ignores those, so when the tests
run as root the program is started as the user nobody (setpriv); without
setpriv the case is skipped.
"""
import argparse
import os
import resource
import shutil
import signal
import stat
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
GOLDEN = os.path.join(TESTS, "golden", "karate")
sys.path.insert(0, TESTS)
sys.path.insert(0, os.path.join(TESTS, "support"))
from data_folder import DataFolder  # noqa: E402
from golden_run import matches  # noqa: E402

SKIP = 77
SANITIZER_MARKS = (b"AddressSanitizer", b"LeakSanitizer", b"runtime error:",
                   b"UndefinedBehaviorSanitizer")
INDEX_FILES = ["index.bin", "meta.bin", "mc.bin", "imci.bin"]
MESSAGES = None  # with --messages: (case, status, first message line) of every run


class Case:
    """One command on one prepared data folder and the outcome it must have.

    expect: "error", "ok", or "either" (the input is valid or invalid depending
    on choices left open; then either outcome passes its own checks).
    names: file names (relative to the data folder) one of which the error
    message must contain, as the full path the program forms.
    message: a fixed text the program must print instead (stdout or stderr).
    run: the golden run whose expected files are the complete outputs.
    partial: name prefixes of text outputs a failed run may leave changed: the
    report header and results written before the fault (these programs append
    to their reports, and open them before reading any input). Each must still
    end with a whole line: an append that fails is cut back.
    created_empty: outputs opened for appending before any input is read, so
    a failed run may leave them new and empty (core_index.txt).
    aslimit: an address-space limit in bytes (RLIMIT_AS), so that a memory
    check must stop the run; skipped for sanitizer builds, which cannot start
    under such a limit.
    complete_on_success: the inputs are intact, so a run that succeeds must
    have written the complete golden outputs (a link to /dev/full replaced).
    """

    def __init__(self, name, prog, fixture, args, prep=(), expect="error", names=(),
                 message=None, run=None, fsize=None, unwritable=False, partial=(),
                 complete_on_success=False, created_empty=(), aslimit=None):
        self.name, self.prog, self.fixture, self.args = name, prog, fixture, args
        self.prep, self.expect, self.names, self.message = list(prep), expect, list(names), message
        self.run, self.fsize, self.unwritable, self.partial = run, fsize, unwritable, set(partial)
        self.complete_on_success = complete_on_success
        self.created_empty = set(created_empty)
        self.aslimit = aslimit


# ---- preparation steps: each takes the data folder (a path ending in "/") ----

def remove(name):
    return lambda d: os.remove(d + name)


def replace(name, make):
    """A step that removes the file or folder `name`, if any, then calls make
    with its path to put something else there."""
    def step(d):
        if os.path.isdir(d + name):
            shutil.rmtree(d + name)
        elif os.path.exists(d + name):
            os.remove(d + name)
        make(d + name)
    return step


def write_file(path, content):
    with open(path, "wb") as f:
        f.write(content)


def write(name, content):
    return replace(name, lambda path: write_file(path, content))


def make_dir(name):
    def make(path):
        os.mkdir(path)
        write_file(os.path.join(path, "inside"), b"0 1\n")
    return replace(name, make)


def link_dev_zero(name):
    return replace(name, lambda path: os.symlink("/dev/zero", path))


def make_fifo(name):
    return replace(name, os.mkfifo)


def moon_moser(groups):
    """graph.meta and graph.e of the complete multipartite graph of `groups`
    parts of three nodes: 3^groups maximal cliques of `groups` nodes each."""
    def step(d):
        n = 3 * groups
        edges = [(u, v) for u in range(n) for v in range(u + 1, n) if u // 3 != v // 3]
        with open(d + "graph.meta", "w") as f:
            f.write(f"{n} {len(edges)}\n")
        with open(d + "graph.e", "w") as f:
            f.write("".join(f"{u} {v}\n" for u, v in edges))
    return step


def not_regular(name):
    """The two kinds of input that never end or never start: a device and a FIFO."""
    return [("linked to /dev/zero", [link_dev_zero(name)]), ("a FIFO", [make_fifo(name)])]


def sanitized(binary):
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def link_dev_full(name):
    return replace(name, lambda path: os.symlink("/dev/full", path))


def truncate(name, size):
    def step(d):
        with open(d + name, "r+b") as f:
            f.truncate(size)
    return step


def put_int(name, offset, value):
    def step(d):
        with open(d + name, "r+b") as f:
            f.seek(offset)
            f.write(struct.pack("<i", value))
    return step


def golden_bytes(rel):
    with open(os.path.join(GOLDEN, rel), "rb") as f:
        return f.read()


def int_at(data, offset):
    return struct.unpack_from("<i", data, offset)[0]


# ---- fixtures: what a case's data folder holds before its preparation ----

FIXTURES = {
    "tandor": [("tandor", None)],
    "tandor-index": [("tandor", None)] + [(f"expected/tandor-t/{f}", f)
                                          for f in INDEX_FILES + ["index.sum"]],
    "coretruss": [("coretruss", None)],
    "coretruss-index": [("coretruss", None),
                        ("expected/coresearch-i/core_index.txt", "core_index.txt")],
    "graphprep": [("graphprep", None)],
}


def build_fixture(kind, d):
    for src, dest in FIXTURES[kind]:
        path = os.path.join(GOLDEN, src)
        if dest is None:
            for f in os.listdir(path):
                shutil.copy(os.path.join(path, f), d + f)
        else:
            shutil.copy(path, d + dest)


# ---- running and checking ----

def snapshot(d):
    files = {}
    for root, _, names in os.walk(d):
        for n in names:
            p = os.path.join(root, n)
            rel = os.path.relpath(p, d)
            if os.path.islink(p) or not os.path.isfile(p):
                files[rel] = ("link", os.readlink(p) if os.path.islink(p) else "")
            else:
                with open(p, "rb") as f:
                    files[rel] = ("file", f.read())
    return files


def expected_output(run, rel):
    """The complete file a good run `run` writes under `rel`, or None."""
    if run is None:
        return None
    base = os.path.join(GOLDEN, "expected", run)
    for cand in (rel[:-4] + ".T.csv" if rel.endswith(".csv") else None, rel):
        if cand and os.path.isfile(os.path.join(base, cand)):
            with open(os.path.join(base, cand), "rb") as f:
                return f.read()
    return None


def as_nobody():
    """The command prefix that drops the superuser's rights, or None."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if not setpriv:
        return None
    return [setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def run_case(case, binary):
    problems = []
    folder = DataFolder("fault-")
    scratch, d = folder.root, folder.d
    try:
        build_fixture(case.fixture, d)
        for step in case.prep:
            step(d)
        for root, dirs, names in os.walk(d):
            for n in names:
                if not os.path.islink(os.path.join(root, n)):
                    os.chmod(os.path.join(root, n), 0o644)
            for n in dirs:
                os.chmod(os.path.join(root, n), 0o755)
        before = snapshot(d)
        prefix = []
        if case.aslimit is not None and sanitized(binary):
            return "skipped (a sanitizer build cannot start under an address-space limit)"
        if case.unwritable:
            prefix = as_nobody()
            if prefix is None:
                return "skipped (root without setpriv)"
            os.chmod(d, 0o555)

        def limits():
            if case.fsize is not None:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (case.fsize, case.fsize))
            if case.aslimit is not None:
                resource.setrlimit(resource.RLIMIT_AS, (case.aslimit, case.aslimit))

        argv = [d + a[len("<DIR>"):] if a.startswith("<DIR>") else a for a in case.args]
        r = subprocess.run(prefix + [binary] + argv, cwd=scratch, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=120, preexec_fn=limits,
                           restore_signals=False)
        os.chmod(d, 0o755)
        err = r.stderr
        if MESSAGES is not None:
            lines = (r.stdout + r.stderr).decode("utf-8", "replace").splitlines()
            own = [x for x in lines if x.startswith(case.prog + ": ")] or \
                [x for x in lines if case.message and case.message in x]
            MESSAGES.append((case.name, r.returncode, " | ".join(own).replace(d, "DIR/")))
        if any(m in err for m in SANITIZER_MARKS):
            problems.append("sanitizer report")
        if r.returncode < 0:
            problems.append(f"killed by signal {-r.returncode}")
        failed = r.returncode != 0
        if case.expect == "ok" and failed:
            problems.append(f"exit status {r.returncode}, expected 0")
        if case.expect == "error" and not failed:
            problems.append("exit status 0, expected an error")
        if failed and r.returncode > 0:
            problems += check_message(case, d, r)
        problems += check_files(case, d, before, snapshot(d), failed)
        if problems:
            shown = err.decode("utf-8", "replace").strip().splitlines()[:12]
            out = r.stdout.decode("utf-8", "replace").strip().splitlines()[-3:]
            return "; ".join(problems) + f" [status {r.returncode}]\n      stderr: " + \
                "\n      ".join(shown) + ("\n      stdout tail: " + "\n      ".join(out) if out else "")
        return None
    finally:
        folder.remove()


def check_message(case, d, r):
    if case.message is not None:
        if case.message.encode() not in r.stdout + r.stderr:
            return [f'message "{case.message}" missing']
        return []
    problems = []
    err = r.stderr.decode("utf-8", "replace")
    if not any(line.startswith(case.prog + ": ") for line in err.splitlines()):
        problems.append(f'no message starting with "{case.prog}: "')
    if case.names and not any((d + n) in err for n in case.names):
        problems.append("message names none of " + ", ".join(case.names))
    return problems


def check_files(case, d, before, after, failed):
    problems = []
    for rel, entry in sorted(after.items()):
        if ".tmp" in os.path.basename(rel):
            problems.append(f"temporary file {rel} left behind")
            continue
        if before.get(rel) == entry:
            continue
        if entry[0] == "file" and any(rel.startswith(p) for p in case.partial):
            if entry[1] and not entry[1].endswith(b"\n"):
                problems.append(f"{rel} ends inside a line")
            continue
        if entry == ("file", b"") and rel not in before and rel in case.created_empty:
            continue
        if not failed and not case.complete_on_success:
            continue
        want = expected_output(case.run, rel)
        if entry[0] != "file" or want is None or not matches(want, entry[1], d):
            what = "changed" if rel in before else "written"
            problems.append(f"{rel} {what} but not the complete file")
    return problems


# ---- the groups of cases ----

def tandor_graph_cases():
    c = []
    t = lambda name, prep, expect="error", names=("graph.meta", "graph.e"), **kw: \
        c.append(Case(name, "tandor", "tandor", ["<DIR>", "t"], prep, expect, names,
                      run="tandor-t", **kw))
    for f in ("graph.meta", "graph.e"):
        t(f"{f} missing", [remove(f)], names=[f])
        t(f"{f} is a folder", [make_dir(f)], names=[f])
    t("graph.meta empty", [write("graph.meta", b"")], names=["graph.meta"])
    t("graph.e empty (n isolated nodes)", [write("graph.e", b""), write("graph.meta", b"34 0\n")],
      expect="ok")
    t("graph.meta of another graph", [write("graph.meta", b"34 77\n")])
    t("graph.meta holds one number", [write("graph.meta", b"34\n")], names=["graph.meta"])
    t("graph.meta not a number", [write("graph.meta", b"abc 78\n")], names=["graph.meta"])
    t("graph.meta huge node count", [write("graph.meta", b"18446744073709551615 78\n")],
      names=["graph.meta"])
    t("graph.meta node count beyond 32 bits", [write("graph.meta", b"4294967330 78\n")],
      names=["graph.meta"])
    t("graph.e node id out of range", [write("graph.e", b"0 1\n1 34\n")], names=["graph.e"])
    t("graph.e negative node id", [write("graph.e", b"0 1\n-1 2\n")], names=["graph.e"])
    t("graph.e id beyond 32 bits", [write("graph.e", b"0 1\n1 4294967297\n")],
      expect="either", names=["graph.e"])
    t("graph.e self loop", [write("graph.e", b"0 1\n2 2\n")], expect="either", names=["graph.e"])
    t("graph.e repeated edge", [write("graph.e", b"0 1\n1 0\n")], expect="either",
      names=["graph.e"])
    for f in ("graph.meta", "graph.e"):
        for what, prep in not_regular(f):
            t(f"{f} {what}", prep, names=[f])
    t("cliques beyond the memory left", [moon_moser(13)], names=[], aslimit=200 << 20,
      message="the maximal cliques do not fit in memory: stopped after listing")
    c.append(Case("data folder is a file", "tandor", "tandor", ["<DIR>graph.e/", "t"],
                  names=["graph.e/graph.meta"]))
    c.append(Case("data folder missing", "tandor", "tandor", ["<DIR>none/", "t"],
                  names=["none/graph.meta"]))
    return c


def tandor_write_cases():
    c = []
    idx = lambda name, **kw: c.append(Case(name, "tandor", "tandor", ["<DIR>", "t"],
                                           names=INDEX_FILES, run="tandor-t", **kw))
    idx("data folder not writable", unwritable=True)
    idx("no room for any byte", fsize=0)
    idx("no room for the whole index", fsize=600)
    for f in INDEX_FILES:
        idx(f"{f} is a folder", prep=[make_dir(f)])
        idx(f"{f} links to /dev/full", prep=[link_dev_full(f)], expect="either",
            complete_on_success=True)
    return c


def record_boundaries(name, data):
    """Every offset below the size at which a record of the index file starts
    or its fixed part ends: after each count, each node record, each list
    length and each list."""
    cuts = {0, 4}
    if name == "index.bin":
        cuts |= {4 + 20 * k for k in range(int_at(data, 0))}
        cuts |= {4 + 20 * k + 12 for k in range(int_at(data, 0))}
    elif name in ("mc.bin", "imci.bin"):
        at = 4
        for _ in range(int_at(data, 0)):
            cuts |= {at, at + 4}
            at += 4 + 4 * int_at(data, at)
    return sorted(c for c in cuts if c < len(data))


def tandor_index_cases():
    """Mode o on the index files of the karate fixture, each damaged in turn."""
    c = []
    o = lambda name, prep, f, expect="error": c.append(
        Case(name, "tandor", "tandor-index", ["<DIR>", "o"], prep, expect, [f], run="tandor-o"))
    for f in INDEX_FILES:
        data = golden_bytes(f"expected/tandor-t/{f}")
        o(f"{f} missing", [remove(f)], f)
        o(f"{f} is a folder", [make_dir(f)], f)
        for size in record_boundaries(f, data):
            o(f"{f} cut to {size} bytes", [truncate(f, size)], f)
        o(f"{f} cut inside its last number", [truncate(f, len(data) - 1)], f)
        for what, prep in not_regular(f):
            o(f"{f} {what}", prep, f)
        o(f"{f} with trailing bytes", [write(f, data + b"\0\0\0\0")], f)
    o("index.sum missing", [remove("index.sum")], "index.sum")
    o("index.sum a FIFO", [make_fifo("index.sum")], "index.sum")
    o("index.sum of another build", [put_int("index.bin", 8, 1)], "index.bin")
    # Counts that lie: the leading count of each file, and the first list length.
    lies = lambda v: sorted({v + 1, v - 1, -1, 0x7FFFFFFF, 0x40000000} - {v})
    index = golden_bytes("expected/tandor-t/index.bin")
    meta = golden_bytes("expected/tandor-t/meta.bin")
    mc = golden_bytes("expected/tandor-t/mc.bin")
    imci = golden_bytes("expected/tandor-t/imci.bin")
    names = INDEX_FILES
    for f, data, offset, what in (("index.bin", index, 0, "node count"),
                                  ("meta.bin", meta, 0, "clique count"),
                                  ("meta.bin", meta, 4, "tree node count"),
                                  ("mc.bin", mc, 0, "clique count"),
                                  ("mc.bin", mc, 4, "first clique size"),
                                  ("imci.bin", imci, 0, "node count"),
                                  ("imci.bin", imci, 4, "first list length")):
        for v in lies(int_at(data, offset)):
            c.append(Case(f"{f} {what} {v}", "tandor", "tandor-index", ["<DIR>", "o"],
                          [put_int(f, offset, v)], "error", names, run="tandor-o"))
    # Ids that point outside their range.
    n_nodes, n_tree = int_at(imci, 0), int_at(index, 0)
    n_cliques = int_at(mc, 0)
    for f, offset, v, what in (("mc.bin", 8, n_nodes, "node id"),
                               ("mc.bin", 8, -1, "node id"),
                               ("imci.bin", 8, n_cliques, "clique id"),
                               ("imci.bin", 8, -2, "clique id"),
                               ("index.bin", 4, n_tree, "parent"),
                               ("index.bin", 4 + 20 * (n_tree - 2) + 12, n_tree + 5, "left child"),
                               ("index.bin", 4 + 20 * (n_tree - 2) + 16, -7, "right child")):
        c.append(Case(f"{f} {what} {v} out of range", "tandor", "tandor-index", ["<DIR>", "o"],
                      [put_int(f, offset, v)], "error", names, run="tandor-o"))
    return c


def tandor_query_cases():
    c = []
    q = lambda name, prep, expect="error", **kw: c.append(
        Case(name, "tandor", "tandor-index", ["<DIR>", "o"], prep, expect, ["query1.txt"],
             run="tandor-o", **kw))
    unreadable = "generate query node set please"
    q("query1.txt missing", [remove("query1.txt")], message=unreadable)
    q("query1.txt is a folder", [make_dir("query1.txt")], message=unreadable)
    q("query1.txt a FIFO", [make_fifo("query1.txt")], message=unreadable)
    q("query1.txt linked to /dev/zero", [link_dev_zero("query1.txt")], message=unreadable)
    q("query1.txt empty", [write("query1.txt", b"")])
    q("query1.txt without a number", [write("query1.txt", b"x1\n")])
    q("query1.txt node id out of range", [write("query1.txt", b"34\n")], expect="either")
    q("query1.txt negative node id", [write("query1.txt", b"-3\n")], expect="either")
    q("query1.txt three queries", [write("query1.txt", b"1\n2\n3\n")], expect="ok")
    return c


def tandor_output_cases():
    """Modes b (one result file per query) and g (five query files)."""
    c = []
    results = [f"output_clique_{i}.txt" for i in range(1, 11)]
    queries = [f"query_100_{s}.txt" for s in (2, 5, 10, 20, 30)]
    b = lambda name, **kw: c.append(Case(name, "tandor", "tandor", ["<DIR>", "b"],
                                         names=results, run="tandor-b", **kw))
    b("mode b: data folder not writable", unwritable=True)
    b("mode b: no room for any byte", fsize=0)
    b("mode b: a result file is a folder", prep=[make_dir("output_clique_3.txt")])
    b("mode b: a result file links to /dev/full", prep=[link_dev_full("output_clique_1.txt")],
      expect="either", complete_on_success=True)
    g = lambda name, **kw: c.append(Case(name, "tandor", "tandor-index", ["<DIR>", "g"],
                                         names=queries, **kw))
    g("mode g: data folder not writable", unwritable=True)
    g("mode g: no room for any byte", fsize=0)
    g("mode g: a query file is a folder", prep=[make_dir("query_100_10.txt")],
      partial=queries)
    return c


def pair_file_cases(prog, fixture, args, run, name, partial, empty_ok, **kw):
    """The faults of one integer-pair input of coresearch or trusssearch."""
    c = []
    add = lambda what, prep, expect="error", names=(name,): c.append(
        Case(f"{name} {what}", prog, fixture, args, prep, expect, names, run=run,
             partial=partial, **kw))
    add("missing", [remove(name)])
    add("is a folder", [make_dir(name)])
    add("empty", [write(name, b"")], "ok" if empty_ok else "error",
        names=[] if not empty_ok else [name])
    add("with a word", [write(name, b"0 1\n2 x\n")])
    add("with an unpaired number", [write(name, b"0 1\n2\n")])
    add("with a negative number", [write(name, b"0 1\n-2 1\n")])
    add("with a number beyond 64 bits", [write(name, b"0 1\n1 99999999999999999999999\n")])
    add("with a NUL byte", [write(name, b"0 1\n1\x002\n")])
    for what, prep in not_regular(name):
        add(what, prep)
    return c


def coretruss_graph_cases(prog, fixture, args, run, partial, empty_ok, **kw):
    """graph.txt faults. An empty graph is one node without edges: valid on
    its own (-i), inconsistent with the karate queries and index (-s, trusssearch)."""
    c = pair_file_cases(prog, fixture, args, run, "graph.txt", partial, empty_ok, **kw)
    c.append(Case("graph.txt id too large for n", prog, fixture, args,
                  [write("graph.txt", b"0 1\n1 2147483647\n")], "error", ["graph.txt"],
                  run=run, partial=partial, **kw))
    c.append(Case("graph.txt id whose n + 1 overflows", prog, fixture, args,
                  [write("graph.txt", b"0 1\n0 2147483646\n")], "error", ["graph.txt"],
                  run=run, partial=partial, **kw))
    c.append(Case("graph.txt ids beyond the memory left", prog, fixture, args,
                  [write("graph.txt", b"0 1\n0 100000000\n")], "error", ["graph.txt"],
                  run=run, partial=partial, aslimit=1 << 30, **kw))
    c.append(Case("data folder is a file", prog, fixture, ["<DIR>graph.txt/"] + args[1:],
                  names=["graph.txt/"]))
    c.append(Case("data folder missing", prog, fixture, ["<DIR>none/"] + args[1:],
                  names=["none/"]))
    return c


def coresearch_index_cases():
    c = coretruss_graph_cases("coresearch", "coretruss", ["<DIR>", "-i"], "coresearch-i",
                              partial=[], empty_ok=True, created_empty=["core_index.txt"])
    i = lambda name, **kw: c.append(Case(name, "coresearch", "coretruss", ["<DIR>", "-i"],
                                         names=["core_index.txt"], run="coresearch-i",
                                         created_empty=["core_index.txt"], **kw))
    i("data folder not writable", unwritable=True)
    i("no room for any byte", fsize=0)
    i("no room for the whole index", fsize=100)
    i("core_index.txt is a folder", prep=[make_dir("core_index.txt")])
    i("core_index.txt links to /dev/full", prep=[link_dev_full("core_index.txt")])
    i("core_index.txt a FIFO", prep=[make_fifo("core_index.txt")])
    return c


def batch_output_cases(add, report, folder):
    """The write faults of a query batch that appends to `report` and writes
    one file per query into `folder`; add(name, names, **kw) adds a case."""
    partial = [report, folder]
    add("data folder not writable", [report, folder], unwritable=True)
    add("no room for any byte", [report, folder], fsize=0, partial=partial)
    add("no room for all results", [report, folder], fsize=60, partial=partial)
    add(f"{folder} is a file", [folder], prep=[write(folder, b"")], partial=partial)
    add(f"{report} is a folder", [report], prep=[make_dir(report)], partial=partial)
    add(f"{report} links to /dev/full", [report], prep=[link_dev_full(report)], partial=[folder])


def coresearch_search_cases():
    args, run = ["<DIR>", "-s"], "coresearch-s"
    partial = ["core_query_index.csv", "corecom"]
    c = coretruss_graph_cases("coresearch", "coretruss-index", args, run, partial, False)
    c += pair_file_cases("coresearch", "coretruss-index", args, run, "core_index.txt", partial,
                         empty_ok=True)
    c += pair_file_cases("coresearch", "coretruss-index", args, run, "core_querynodes.txt",
                         partial, empty_ok=True)
    s_ = lambda name, names, **kw: c.append(Case(name, "coresearch", "coretruss-index", args,
                                                 names=names, run=run, **kw))
    s_("core_index.txt id beyond the graph", ["core_index.txt"],
       prep=[write("core_index.txt", b"0 4\n35 1\n")], partial=partial)
    s_("core_querynodes.txt id beyond the graph", ["core_querynodes.txt"],
       prep=[write("core_querynodes.txt", b"0 1\n35 1\n")], partial=partial)
    s_("core_index.txt cut inside its last line", ["core_index.txt"],
       prep=[truncate("core_index.txt", len(golden_bytes("expected/coresearch-i/core_index.txt")) - 1)],
       partial=partial)
    s_("core_querynodes.txt k beyond 32 bits", ["core_querynodes.txt"],
       prep=[write("core_querynodes.txt", b"0 1\n3 4294967297\n")], partial=partial)
    batch_output_cases(s_, "core_query_index.csv", "corecom")
    return c


def trusssearch_cases():
    args, run = ["<DIR>"], "trusssearch"
    partial = ["truss_query.csv", "trusscom"]
    c = coretruss_graph_cases("trusssearch", "coretruss", args, run, partial, False)
    c += pair_file_cases("trusssearch", "coretruss", args, run, "truss_querynodes.txt", partial,
                         empty_ok=True)
    t = lambda name, names, **kw: c.append(Case(name, "trusssearch", "coretruss", args,
                                                names=names, run=run, **kw))
    t("truss_querynodes.txt id beyond the graph", ["truss_querynodes.txt"],
      prep=[write("truss_querynodes.txt", b"0 3\n35 3\n")], partial=partial)
    t("truss_querynodes.txt negative k", ["truss_querynodes.txt"],
      prep=[write("truss_querynodes.txt", b"0 3\n3 -1\n")], partial=partial)
    t("truss_querynodes.txt k beyond 32 bits", ["truss_querynodes.txt"],
      prep=[write("truss_querynodes.txt", b"0 3\n3 4294967297\n")], partial=partial)
    batch_output_cases(t, "truss_query.csv", "trusscom")
    return c


def graphprep_cases():
    c = []
    jobs = [("graph-cp", [], ["graph.meta", "graph.e"], "graphprep-graph-cp"),
            ("graph-ecc", [], ["edges.txt"], "graphprep-graph-ecc"),
            ("query-cp", ["10"], ["query1.txt"], None),
            ("query-ecc", ["10"], ["query_ecc.txt"], None)]
    for job, extra, outputs, run in jobs:
        a = [job, "<DIR>"] + extra
        add = lambda name, **kw: c.append(Case(f"{job}: {name}", "graphprep", "graphprep", a,
                                               run=run, **kw))
        add("graph.txt missing", prep=[remove("graph.txt")], names=["graph.txt"])
        add("graph.txt is a folder", prep=[make_dir("graph.txt")], names=["graph.txt"])
        for what, prep in not_regular("graph.txt"):
            add(f"graph.txt {what}", prep=prep, names=["graph.txt"])
        add("graph.txt id beyond 32 bits", prep=[write("graph.txt", b"0 1\n1 2147483647\n")],
            names=["graph.txt"])
        add("data folder not writable", unwritable=True, names=outputs)
        add("no room for any byte", fsize=0, names=outputs)
        add(f"{outputs[-1]} is a folder", prep=[make_dir(outputs[-1])], names=outputs[-1:])
        add(f"{outputs[0]} links to /dev/full", prep=[link_dev_full(outputs[0])],
            names=outputs[:1], expect="either", complete_on_success=run is not None)
    c.append(Case("graph-cp: graph.txt empty", "graphprep", "graphprep", ["graph-cp", "<DIR>"],
                  [write("graph.txt", b"")], "ok"))
    c.append(Case("graph-cp: no room for the whole graph", "graphprep", "graphprep",
                  ["graph-cp", "<DIR>"], fsize=300, names=["graph.meta", "graph.e"],
                  run="graphprep-graph-cp"))
    c.append(Case("graph-cp: data folder is a file", "graphprep", "graphprep",
                  ["graph-cp", "<DIR>graph.txt/"], names=["graph.txt/graph.txt"]))
    node_sets = [("missing", [remove("ns1.txt")], "error"),
                 ("empty", [write("ns1.txt", b"")], "error"),
                 ("is a folder", [make_dir("ns1.txt")], "error"),
                 ("is a FIFO", [make_fifo("ns1.txt")], "error"),
                 ("without a count", [write("ns1.txt", b"x 1 2\n")], "error"),
                 ("with a negative count", [write("ns1.txt", b"-2 1 2\n")], "error"),
                 ("with fewer ids than its count", [write("ns1.txt", b"3 1 2\n")], "error"),
                 ("with an id beyond the graph", [write("ns1.txt", b"2 1 34\n")], "error"),
                 ("with a negative id", [write("ns1.txt", b"2 1 -1\n")], "error"),
                 ("with a huge count", [write("ns1.txt", b"99999999999 1\n")], "error"),
                 ("with count 0", [write("ns1.txt", b"0\n")], "ok")]
    for what, prep, expect in node_sets:
        c.append(Case(f"gen-graph: node-set file {what}", "graphprep", "graphprep",
                      ["gen-graph", "<DIR>", "ns", "1"],
                      [write("ns1.txt", b"3 0 1 2\n")] + prep, expect, ["ns1.txt"]))
    g = lambda name, **kw: c.append(Case(f"gen-graph: {name}", "graphprep", "graphprep",
                                         ["gen-graph", "<DIR>", "ns", "1"],
                                         names=["nsedge_1.txt"], **kw))
    g("data folder not writable", prep=[write("ns1.txt", b"3 0 1 2\n")], unwritable=True)
    g("no room for any byte", prep=[write("ns1.txt", b"3 0 1 2\n")], fsize=0)
    g("edge file is a folder", prep=[write("ns1.txt", b"3 0 1 2\n"), make_dir("nsedge_1.txt")])
    return c


GROUPS = {
    "tandor-graph": tandor_graph_cases,
    "tandor-write": tandor_write_cases,
    "tandor-index": tandor_index_cases,
    "tandor-query": tandor_query_cases,
    "tandor-output": tandor_output_cases,
    "coresearch-index": coresearch_index_cases,
    "coresearch-search": coresearch_search_cases,
    "trusssearch": trusssearch_cases,
    "graphprep": graphprep_cases,
}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    for prog in ("tandor", "coresearch", "trusssearch", "graphprep"):
        ap.add_argument(f"--bin-{prog}")
    ap.add_argument("--group", choices=sorted(GROUPS))
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--messages", action="store_true",
                    help="print each case's status and first message line (for docs)")
    args = ap.parse_args()
    global MESSAGES
    if args.messages:
        MESSAGES = []
    if args.list or not args.group:
        print("\n".join(sorted(GROUPS)))
        return 0
    failures, skipped, cases = 0, 0, GROUPS[args.group]()
    for case in cases:
        binary = getattr(args, f"bin_{case.prog}")
        result = run_case(case, os.path.abspath(binary))
        if result is None:
            continue
        if result.startswith("skipped"):
            skipped += 1
            print(f"SKIP {case.name}: {result}")
            continue
        failures += 1
        print(f"FAIL {case.name}: {result}")
    for name, status, line in MESSAGES or []:
        print(f"{status}\t{name}\t{line}")
    print(f"{args.group}: {len(cases)} cases, {failures} failed, {skipped} skipped")
    if failures:
        return 1
    return SKIP if skipped == len(cases) else 0


if __name__ == "__main__":
    sys.exit(main())
