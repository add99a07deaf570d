#!/usr/bin/env python3
"""Process faults: what the four programs do when the process around them
fails them, each case a row of a table (the command, the fault, what must hold
after it, what a rerun without the fault gives):

  - standard output or standard error that cannot be written (/dev/full);
  - descriptors 0, 1 and 2 closed at start;
  - a file size limit with SIGXFSZ at its default action;
  - SIGTERM and SIGINT while a writer's temporaries exist (the rename held
    back by strace's fault injection);
  - a data folder whose lock another run holds (a writer in progress);
  - a memory cgroup with little room left (a faked cgroup tree, read by test
    builds through SUITE_MEMORY_ROOT);
  - a binary (all-NUL) input of 50 GB (a sparse file).

Each case starts from a scratch copy of the karate fixture (tests/golden/karate).

  process_test.py --bin-tandor B ... --group GROUP
"""
import argparse
import fcntl
import os
import resource
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))
from data_folder import DataFolder  # noqa: E402
from fault_test import GOLDEN, build_fixture, expected_output, matches, moon_moser, sanitized  # noqa: E402
from kill_test import read  # noqa: E402

SKIP = 77
INDEX = ["index.bin", "meta.bin", "mc.bin", "imci.bin", "index.sum"]


def temporaries(d):
    return sorted(os.path.relpath(os.path.join(r, n), d)
                  for r, _, names in os.walk(d) for n in names if ".tmp." in n)


class Case:
    """prog, fixture, args (<DIR> is the data folder), the outputs a good run
    writes (compared with the golden run `run`), and the fault's parameters."""

    def __init__(self, name, prog, fixture, args, fault, run=None, outputs=(), prep=(),
                 appends=False, rerun=True):
        self.name, self.prog, self.fixture, self.args = name, prog, fixture, args
        self.run, self.outputs, self.prep, self.fault = run, list(outputs), list(prep), fault
        # appends: the outputs are extended by every run, so a rerun after a
        # run that wrote them holds two runs; rerun: whether the rerun is made.
        self.appends, self.rerun = appends, rerun


class Runner:
    def __init__(self, bins):
        self.bins = bins

    def argv(self, case, d):
        return [self.bins[case.prog]] + [d + a[5:] if a.startswith("<DIR>") else a
                                          for a in case.args]

    def run(self, case, d, **kw):
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        return subprocess.run(self.argv(case, d), cwd=os.path.dirname(d.rstrip("/")),
                              timeout=300, **kw)


def outputs_whole(case, d):
    """The outputs that differ from the golden run's complete files."""
    return [f for f in case.outputs
            if not matches(expected_output(case.run, f) or b"", read(d + f) or b"", d)]


def rerun(runner, case, d, problems):
    """What every case must give afterwards: the same command without the fault
    succeeds, writes the complete outputs and leaves no temporary."""
    r = runner.run(case, d)
    if r.returncode != 0:
        problems.append(f"rerun: status {r.returncode}: {r.stderr.decode()[-300:]}")
    bad = [] if case.appends else outputs_whole(case, d)
    if bad:
        problems.append(f"rerun: not the complete outputs: {bad}")
    if temporaries(d):
        problems.append(f"rerun: temporaries left: {temporaries(d)}")


# ---- the faults: each runs the case once under its fault and checks what holds ----

def unwritable_stream(runner, case, d, problems):
    """Standard output (or error) is /dev/full: a non-zero status, and the
    message on standard error when only standard output failed."""
    stream = case.fault["stream"]
    with open("/dev/full", "wb") as full:
        kw = {stream: full}
        r = runner.run(case, d, **kw)
    if r.returncode <= 0:
        problems.append(f"{stream} on /dev/full: status {r.returncode}, expected an error")
    if stream == "stdout" and f"{case.prog}: cannot write standard output".encode() not in r.stderr:
        problems.append(f"no \"{case.prog}: cannot write standard output\" message: {r.stderr[-200:]!r}")
    if temporaries(d):
        problems.append(f"temporaries left: {temporaries(d)}")


def closed_descriptors(runner, case, d, problems):
    """Descriptors 0 to 2 closed: the run succeeds and no line of its own lands in a file."""
    def close_all():
        for fd in (0, 1, 2):
            os.close(fd)
    r = subprocess.run(runner.argv(case, d), cwd=os.path.dirname(d.rstrip("/")), timeout=300,
                       preexec_fn=close_all)
    if r.returncode != 0:
        problems.append(f"status {r.returncode} with descriptors 0 to 2 closed")
    bad = outputs_whole(case, d)
    if bad:
        problems.append(f"outputs not the complete files (a message landed in them?): {bad}")


def file_size_limit(runner, case, d, problems):
    """RLIMIT_FSIZE with SIGXFSZ at its default (restore_signals): a write error
    with its message and status 1, not death by SIGXFSZ; no temporary left."""
    limit = case.fault["fsize"]
    r = runner.run(case, d, restore_signals=True,
                   preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
    if r.returncode != 1:
        problems.append(f"file size limit {limit}: status {r.returncode}, expected 1")
    own = [x for x in r.stderr.splitlines() if x.startswith(f"{case.prog}: ".encode())]
    if not any(b"File too large" in x for x in own):
        problems.append(f"file size limit: no message naming the failed write: {r.stderr[-300:]!r}")
    if temporaries(d):
        problems.append(f"temporaries left: {temporaries(d)}")


def stop_signal(runner, case, d, problems):
    """SIGTERM or SIGINT sent while the run's temporaries exist (its first rename
    held back for seconds by strace): the run ends by that signal and its
    temporaries are gone; the files under their final names are the old ones."""
    strace = shutil.which("strace")
    if not strace:
        return "skipped (strace not installed: scripts/install_test_deps.sh)"
    sig = case.fault["signal"]
    before = {f: read(d + f) for f in case.outputs}
    p = subprocess.Popen([strace, "-o", "/dev/null", "-e", "trace=rename",
                          "-e", "inject=rename:delay_enter=4000000:when=1"] + runner.argv(case, d),
                         cwd=os.path.dirname(d.rstrip("/")), stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    deadline = time.time() + 60
    while not temporaries(d) and time.time() < deadline and p.poll() is None:
        time.sleep(0.01)
    if not temporaries(d):
        p.kill()
        p.wait()
        problems.append("no temporary appeared before the held rename")
        return None
    with open(f"/proc/{p.pid}/task/{p.pid}/children") as f:
        traced = int(f.read().split()[0])
    os.kill(traced, sig)
    p.wait(timeout=60)
    # strace ends as its tracee did: by the same signal, or with 128 + its number.
    if p.returncode not in (-sig, 128 + sig):
        problems.append(f"{signal.Signals(sig).name}: status {p.returncode}, "
                        f"expected the signal's ({-sig} or {128 + sig})")
    if temporaries(d):
        problems.append(f"{signal.Signals(sig).name}: temporaries left: {temporaries(d)}")
    changed = [f for f in case.outputs if read(d + f) != before[f]]
    if changed:
        problems.append(f"{signal.Signals(sig).name}: files replaced before the rename: {changed}")
    return None


def held_lock(runner, case, d, problems):
    """Another run holds the data folder's lock (exclusively, as a writer does):
    the run says it waits, writes nothing meanwhile, then does its whole job."""
    lock = os.open(d, os.O_RDONLY | os.O_DIRECTORY)
    fcntl.flock(lock, fcntl.LOCK_EX)
    before = {f: read(d + f) for f in case.outputs}
    p = subprocess.Popen(runner.argv(case, d), cwd=os.path.dirname(d.rstrip("/")),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(0.5)
    waited = p.poll() is None and all(read(d + f) == before[f] for f in case.outputs)
    os.close(lock)
    out, err = p.communicate(timeout=300)
    if not waited or b"waiting for another run" not in err:
        problems.append(f"did not wait for the lock holder: status {p.returncode}, {err[-300:]!r}")
    if p.returncode != 0:
        problems.append(f"status {p.returncode} after the wait: {err[-300:]!r}")


def build_beside_reader(runner, case, d, problems):
    """`tandor t` in progress (its first rename held back by strace, so its new
    files are half in place) and mode o started meanwhile: o waits for the
    build and answers from the new index, never calling it interrupted."""
    strace = shutil.which("strace")
    if not strace:
        return "skipped (strace not installed: scripts/install_test_deps.sh)"
    t = subprocess.Popen([strace, "-o", "/dev/null", "-e", "trace=rename",
                          "-e", "inject=rename:delay_enter=1500000:when=2"] +
                         [runner.bins["tandor"], d, "t"], cwd=os.path.dirname(d.rstrip("/")),
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.time() + 60
    while not temporaries(d) and time.time() < deadline and t.poll() is None:
        time.sleep(0.01)
    r = runner.run(case, d)
    t.wait(timeout=120)
    if t.returncode != 0:
        problems.append(f"the build failed: {t.stderr.read()[-300:]!r}")
    if r.returncode != 0 or b"interrupted" in r.stderr:
        problems.append(f"mode o beside the build: status {r.returncode}: {r.stderr[-300:]!r}")
    if b"waiting for another run" not in r.stderr:
        problems.append("mode o did not wait for the build")
    return None


def small_cgroup(runner, case, d, problems):
    """The process's memory cgroup (nested two deep, the parent the tighter)
    has `room` bytes left: the run stops with its memory message and status 1,
    and leaves no temporary."""
    if not sanitized(runner.bins[case.prog]):
        return "skipped (the faked cgroup is read by test builds only)"
    root = os.path.join(os.path.dirname(d.rstrip("/")), "fakesys")
    room = case.fault["room"]
    files = {"proc/self/cgroup": "0::/session/job\n",
             "proc/self/mountinfo": "30 20 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
             "proc/meminfo": "MemTotal: 64000000 kB\nMemAvailable: 60000000 kB\n",
             "sys/fs/cgroup/session/memory.max": f"{(1 << 30)}\n",
             "sys/fs/cgroup/session/memory.current": f"{(1 << 30) - room}\n",
             "sys/fs/cgroup/session/job/memory.max": "max\n",
             "sys/fs/cgroup/session/job/memory.current": "0\n"}
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    r = runner.run(case, d, env=dict(os.environ, SUITE_MEMORY_ROOT=root))
    shutil.rmtree(root)
    if r.returncode != 1 or case.fault["message"].encode() not in r.stderr:
        problems.append(f"cgroup with {room} bytes left: status {r.returncode}, "
                        f"expected 1 and \"{case.fault['message']}\": {r.stderr[-300:]!r}")
    if temporaries(d):
        problems.append(f"temporaries left: {temporaries(d)}")
    return None


def binary_input(runner, case, d, problems):
    """A 50 GB file of NUL bytes (sparse) in place of a text input: rejected at
    at its first block (within seconds, where a whole read takes 20 s and more), with a message naming it."""
    name = case.fault["file"]
    saved = read(d + name)
    os.remove(d + name)
    with open(d + name, "wb") as f:
        f.truncate(50 << 30)
    start = time.time()
    r = runner.run(case, d)
    seconds = time.time() - start
    os.remove(d + name)
    with open(d + name, "wb") as f:
        f.write(saved)
    if r.returncode == 0 or (d + name).encode() not in r.stderr:
        problems.append(f"50 GB of NUL bytes in {name}: status {r.returncode}: {r.stderr[-300:]!r}")
    if seconds > 10:  # a whole read takes 20 s and more
        problems.append(f"50 GB of NUL bytes in {name}: rejected after {seconds:.1f} s")
    return None


FAULTS = {"unwritable": unwritable_stream, "closed": closed_descriptors,
          "fsize": file_size_limit, "signal": stop_signal, "lock": held_lock,
          "reader": build_beside_reader, "cgroup": small_cgroup, "binary": binary_input}


# ---- the table ----

TANDOR_T = dict(prog="tandor", fixture="tandor", args=["<DIR>", "t"], run="tandor-t",
                outputs=INDEX)
TANDOR_O = dict(prog="tandor", fixture="tandor-index", args=["<DIR>", "o"], run="tandor-o")
CORE_I = dict(prog="coresearch", fixture="coretruss", args=["<DIR>", "-i"], run="coresearch-i",
              outputs=["core_index.txt"], appends=True)
CORE_S = dict(prog="coresearch", fixture="coretruss-index", args=["<DIR>", "-s"],
              run="coresearch-s", appends=True)
TRUSS = dict(prog="trusssearch", fixture="coretruss", args=["<DIR>"], run="trusssearch",
             outputs=["truss_query.csv", "trusscom/0.txt"], appends=True)
GRAPH_CP = dict(prog="graphprep", fixture="graphprep", args=["graph-cp", "<DIR>"],
                run="graphprep-graph-cp", outputs=["graph.meta", "graph.e"])
GRAPH_ECC = dict(prog="graphprep", fixture="graphprep", args=["graph-ecc", "<DIR>"],
                 run="graphprep-graph-ecc", outputs=["edges.txt"])
HELP = {p: dict(prog=p, fixture="tandor", args=["--help"])
        for p in ("tandor", "coresearch", "trusssearch", "graphprep")}


def with_args(base, args):
    return dict(base, args=args)


def cases(group):
    c = []
    add = lambda name, base, fault, **kw: c.append(Case(name, fault=fault, **dict(base, **kw)))
    if group == "streams":
        for name, base in (("tandor o", TANDOR_O), ("tandor i", with_args(TANDOR_O, ["<DIR>", "i"])),
                           ("tandor t", TANDOR_T), ("coresearch -i", CORE_I),
                           ("coresearch -s", CORE_S), ("trusssearch", TRUSS),
                           ("graphprep graph-cp", GRAPH_CP),
                           ("tandor --version", with_args(HELP["tandor"], ["--version"])),
                           *((f"{p} --help", HELP[p]) for p in HELP)):
            add(f"{name}: standard output on /dev/full", base,
                {"kind": "unwritable", "stream": "stdout"})
        add("tandor o: standard error on /dev/full", TANDOR_O,
            {"kind": "unwritable", "stream": "stderr"})
        add("graphprep graph-cp: standard error on /dev/full", GRAPH_CP,
            {"kind": "unwritable", "stream": "stderr"})
    elif group == "descriptors":
        add("coresearch -i: descriptors 0 to 2 closed", CORE_I, {"kind": "closed"})
    elif group == "limits":
        for name, base, size in (("tandor t", TANDOR_T, 600), ("graphprep graph-cp", GRAPH_CP, 300),
                                 ("graphprep graph-ecc", GRAPH_ECC, 300),
                                 ("coresearch -i", CORE_I, 100),
                                 ("coresearch -s", CORE_S, 60), ("trusssearch", TRUSS, 60)):
            add(f"{name}: file size limit {size}, SIGXFSZ at its default", base,
                {"kind": "fsize", "fsize": size})
    elif group == "signals":
        for sig in (signal.SIGTERM, signal.SIGINT):
            for name, base in (("tandor t", TANDOR_T), ("graphprep graph-cp", GRAPH_CP),
                               ("coresearch -i", CORE_I)):
                add(f"{name}: {sig.name} before its first rename", base,
                    {"kind": "signal", "signal": sig})
    elif group == "locks":
        for name, base in (("tandor t", TANDOR_T), ("tandor o", TANDOR_O),
                           ("tandor i", with_args(TANDOR_O, ["<DIR>", "i"])),
                           ("tandor b2", dict(prog="tandor", fixture="tandor", args=["<DIR>", "b2"])),
                           ("graphprep graph-cp", GRAPH_CP),
                           ("graphprep query-cp", dict(GRAPH_CP, args=["query-cp", "<DIR>", "10"],
                                                       run=None, outputs=[]))):
            add(f"{name}: the folder's lock held by a writer", base, {"kind": "lock"})
        add("tandor o while tandor t builds the index", dict(TANDOR_O, fixture="tandor"),
            {"kind": "reader"})
    elif group == "memory":
        add("coresearch -i: ids up to 10^8, 64 MB left in the cgroup", CORE_I,
            {"kind": "cgroup", "room": 64 << 20, "message": "node ids up to 100000000 need"},
            prep=[lambda d: open(d + "graph.txt", "ab").write(b"0 100000000\n")], rerun=False)
        add("tandor t: 3^13 maximal cliques, 64 MB left in the cgroup", TANDOR_T,
            {"kind": "cgroup", "room": 64 << 20,
             "message": "the maximal cliques do not fit in memory"}, prep=[moon_moser(13)],
            rerun=False)
        for mode in ("o", "q"):
            args = ["<DIR>", mode] + (["<DIR>query1.txt"] if mode == "q" else [])
            add(f"tandor {mode}: 1 KB left in the cgroup for the index", with_args(TANDOR_O, args),
                {"kind": "cgroup", "room": 1 << 10, "message": "the index needs"})
        add("tandor b2: 1 KB left in the cgroup", dict(prog="tandor", fixture="tandor",
                                                       args=["<DIR>", "b2"]),
            {"kind": "cgroup", "room": 1 << 10, "message": "available"})
    elif group == "binary":
        for name, base, f in (("graphprep graph-cp", GRAPH_CP, "graph.txt"),
                              ("coresearch -s", CORE_S, "core_querynodes.txt"),
                              ("trusssearch", TRUSS, "truss_querynodes.txt"),
                              ("tandor o", TANDOR_O, "query1.txt")):
            add(f"{name}: {f} is 50 GB of NUL bytes", base, {"kind": "binary", "file": f})
    return c


GROUPS = ["streams", "descriptors", "limits", "signals", "locks", "memory", "binary"]


def run_case(runner, case):
    problems = []
    with DataFolder("process-") as s:
        build_fixture(case.fixture, s.d)
        for step in case.prep:
            step(s.d)
        skipped = FAULTS[case.fault["kind"]](runner, case, s.d, problems)
        if skipped:
            return skipped
        if case.rerun:
            rerun(runner, case, s.d, problems)
    return "; ".join(problems) or None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    for prog in ("tandor", "coresearch", "trusssearch", "graphprep"):
        ap.add_argument(f"--bin-{prog}", required=True)
    ap.add_argument("--group", choices=GROUPS, required=True)
    args = ap.parse_args()
    runner = Runner({p: os.path.abspath(getattr(args, f"bin_{p}"))
                     for p in ("tandor", "coresearch", "trusssearch", "graphprep")})
    failures, skipped, table = 0, 0, cases(args.group)
    for case in table:
        result = run_case(runner, case)
        if result is None:
            print(f"ok   {case.name}")
        elif result.startswith("skipped"):
            skipped += 1
            print(f"SKIP {case.name}: {result}")
        else:
            failures += 1
            print(f"FAIL {case.name}: {result}")
    print(f"{args.group}: {len(table)} cases, {failures} failed, {skipped} skipped")
    if failures:
        return 1
    return SKIP if skipped == len(table) else 0


if __name__ == "__main__":
    sys.exit(main())
