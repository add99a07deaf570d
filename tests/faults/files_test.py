#!/usr/bin/env python3
"""Files that belong together, under faults injected into the system calls.

Each row of SYSCALL_CASES names a command, the files it changes together and
what must hold of them. A traced run (strace -y) lists the command's calls of
openat, write, fsync, close, rename, link and unlink on those files; then, for
each such call, the command runs from the same old state with that one call
failed (ENOSPC, EIO or EXDEV) and once more killed there (SIGKILL), both by
strace's fault injection. After the fault the files must be a state the row
allows, and a failure must be reported; then the command runs again without a
fault and must leave the complete new files and no temporary.

The rows of OTHER_CASES need no strace: the sweep of dead writers'
temporaries beside names that are not its own, and permission bits kept by
replaced files.

  files_test.py --bin-tandor B ... --group GROUP
"""
import argparse
import fcntl
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kill_test import read  # noqa: E402

SKIP = 77
TRACED = ["openat", "write", "fsync", "close", "rename", "link", "unlink"]
ERRORS = {"openat": "EIO", "write": "ENOSPC", "fsync": "EIO", "close": "EIO", "rename": "EXDEV",
          "link": "EXDEV", "unlink": "EIO"}


def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def temporaries(d):
    return [n for _, _, names in os.walk(d) for n in names if ".tmp." in n or ".pending" in n]


def edges(pairs):
    return "".join(f"{u} {v}\n" for u, v in pairs).encode()


def cliques_sharing_node(size):
    """Two cliques of `size` nodes sharing node 0: a truss query (0, 3) finds two
    communities of some 90 KiB each, written in several blocks."""
    a = range(size)
    b = [0] + list(range(size, 2 * size - 1))
    return edges(list(itertools.combinations(a, 2)) + list(itertools.combinations(b, 2)))


OLD_GRAPH = edges([(1, 2), (2, 3), (3, 1)])
NEW_GRAPH = edges([(1, 2), (2, 3), (3, 1), (3, 4), (4, 7), (7, 1)])


class Runner:
    def __init__(self, bins):
        self.bins = bins

    def run(self, argv, cwd, strace=None):
        cmd = [self.bins[argv[0]]] + argv[1:]
        env = dict(os.environ)
        if strace:
            cmd = ["strace", "-f", "-qq", "-o", os.devnull] + strace + cmd
            # The leak checker of the sanitizer build traces the process itself, which a
            # process traced by strace cannot be.
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        return subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120)

    def points(self, argv, cwd, watched):
        """(syscall, its ordinal among the run's calls of that syscall) for every traced call
        on a watched name (the file or one of its temporaries)."""
        log = os.path.join(cwd, "strace.log")
        self.run(argv, cwd, ["-y", "-o", log, "-e", "trace=" + ",".join(TRACED)])
        seen, out = {}, []
        with open(log) as f:
            lines = f.read().splitlines()
        os.remove(log)
        for line in lines:
            m = re.match(r"^\d+\s+(\w+)\((.*)$", line)
            if not m or m.group(1) not in TRACED:
                continue
            name, rest = m.groups()
            seen[name] = seen.get(name, 0) + 1
            if name in ("write", "fsync", "close"):
                target = re.match(r"^\d+<([^>]*)>", rest)
                target = target.group(1) if target else ""
            else:
                target = " ".join(re.findall(r'"([^"]*)"', rest.split(", O_")[0]))
            if any(os.path.basename(w) in target and os.path.dirname(w) in target
                   for w in watched):
                out.append((name, seen[name]))
        return out


# ---- the rows: command, files, prepare (old state), what must hold ----

def graph_pair_states(old, new, got):
    """The states a pair may be in: old, new, or without its guard (the second file)."""
    first, guard = got
    if guard is None:
        return first in (old[0], new[0]) and "guard missing"
    if got == old:
        return "old"
    if got == new:
        return "new"
    return False


class PairCase:
    """graphprep writing two files that belong together; the second is the guard, whose
    absence its readers refuse."""

    def __init__(self, name, argv, files, prepare, refuse=None):
        self.name, self.argv, self.files, self.prepare, self.refuse = (name, argv, files,
                                                                       prepare, refuse)

    def state(self, d):
        return tuple(read(d + f) for f in self.files)

    def check(self, runner, d, r, fault, old, new, problems):
        got = self.state(d)
        kind = graph_pair_states(old, new, got)
        err = r.stderr.decode()
        if not kind:
            problems.append(f"{self.name}, {fault}: {self.files} mix two runs")
            return "mixed"
        if "signal" not in fault and r.returncode != 0 and kind != "old":
            problems.append(f"{self.name}, {fault}: failed (status {r.returncode}) but left the "
                            f"{kind} files: {err.strip()}")
        if r.returncode != 0 and "signal" not in fault and "graphprep: " not in err:
            problems.append(f"{self.name}, {fault}: status {r.returncode} without a message")
        if kind == "guard missing" and self.refuse:
            self.refuse(runner, d, fault, problems)
        return kind


def tandor_refuses(runner, d, fault, problems):
    r = runner.run(["tandor", d, "t"], d)
    if r.returncode != 1 or (d + "graph.meta") not in r.stderr.decode():
        problems.append(f"graph-cp, {fault}: tandor t took graph.e without graph.meta: "
                        f"status {r.returncode}")


def prepare_cp(runner, d):
    put(d + "graph.txt", OLD_GRAPH)
    runner.run(["graphprep", "graph-cp", d], d)
    put(d + "graph.txt", NEW_GRAPH)


def prepare_compact(runner, d):
    put(d + "in/graph.txt", edges([(10, 20), (20, 30), (30, 10)]))
    runner.run(["graphprep", "graph-compact", d + "in/", d + "out/"], d)
    put(d + "in/graph.txt", edges([(10, 20), (20, 30), (30, 10), (30, 45)]))


class ReportCase:
    """coresearch -s or trusssearch: every whole CSV row promises communities that are all
    in its node's community file; after a failure exactly those, after a kill perhaps
    also the communities of a query whose row never came (cut by the next run)."""

    def __init__(self, name, argv, csv, folder, prepare):
        self.name, self.argv, self.csv, self.folder, self.prepare = (name, argv, csv, folder,
                                                                     prepare)
        self.files = [csv, folder + "0.txt"]

    def state(self, d):
        return tuple(read(d + f) for f in self.files)

    def agreement(self, d):
        """(promised, held): community records promised by the whole rows, and whole records
        held, for node 0's file."""
        csv = read(d + self.csv) or b""
        promised = sum(int(line.split(b",")[2]) for line in csv.split(b"\n")[:-1]
                       if line.startswith(b"0,"))
        held = (read(d + self.folder + "0.txt") or b"").split(b"\n").count(b"-1")
        return promised, held

    def check(self, runner, d, r, fault, old, new, problems):
        promised, held = self.agreement(d)
        if promised > held:
            problems.append(f"{self.name}, {fault}: the CSV promises {promised} communities, "
                            f"{self.folder}0.txt holds {held}")
        if "signal" not in fault and promised != held:
            problems.append(f"{self.name}, {fault}: a failed run left {held} communities for "
                            f"{promised} promised")
        if r.returncode != 0 and "signal" not in fault and not r.stderr.startswith(
                self.argv[0].encode() + b": "):
            problems.append(f"{self.name}, {fault}: status {r.returncode} without a message")
        return "whole" if promised == held else "unpromised left"

    def rerun_check(self, d, problems, fault):
        promised, held = self.agreement(d)
        if promised != held or promised == 0:
            problems.append(f"{self.name}, {fault}: after the rerun {promised} communities "
                            f"promised, {held} held")


def prepare_report(program):
    def prepare(runner, d):
        put(d + "graph.txt", cliques_sharing_node(130))
        put(d + ("core_querynodes.txt" if program == "coresearch" else "truss_querynodes.txt"),
            b"0 3\n")
        if program == "coresearch":
            runner.run(["coresearch", d, "-i"], d)
            runner.run(["coresearch", d, "-s"], d)
        else:
            runner.run(["trusssearch", d], d)
    return prepare


SYSCALL_CASES = {
    "graph-cp": PairCase("graph-cp", ["graphprep", "graph-cp", "<D>"], ["graph.e", "graph.meta"],
                         prepare_cp, tandor_refuses),
    "graph-compact": PairCase("graph-compact",
                              ["graphprep", "graph-compact", "<D>in/", "<D>out/"],
                              ["out/graph.txt", "out/node_ids.txt"], prepare_compact),
    "trusssearch": ReportCase("trusssearch", ["trusssearch", "<D>"], "truss_query.csv",
                              "trusscom/", prepare_report("trusssearch")),
    "coresearch-s": ReportCase("coresearch -s", ["coresearch", "<D>", "-s"],
                               "core_query_index.csv", "corecom/", prepare_report("coresearch")),
}


def fresh(case, runner):
    root = tempfile.mkdtemp(prefix="files-")
    d = os.path.join(root, "data") + "/"
    os.mkdir(d)
    case.prepare(runner, d)
    return root, d


def run_syscall_case(case, runner, problems):
    argv = lambda d: [a.replace("<D>", d) for a in case.argv]  # noqa: E731
    root, d = fresh(case, runner)
    old = case.state(d)
    points = runner.points(argv(d), d, [d + f for f in case.files])
    runner.run(argv(d), d)
    new = case.state(d)
    shutil.rmtree(root)
    if not points:
        problems.append(f"{case.name}: the trace found no call on {case.files}")
        return
    outcomes = {}
    for (call, nth), how in itertools.product(points, ("error", "signal")):
        inject = f"{call}:error={ERRORS[call]}" if how == "error" else f"{call}:signal=KILL"
        fault = f"{inject}:when={nth}"
        root, d = fresh(case, runner)
        try:
            r = runner.run(argv(d), d, ["-e", f"trace={call}", "-e", f"inject={fault}"])
            kind = case.check(runner, d, r, fault, old, new, problems)
            outcomes[kind] = outcomes.get(kind, 0) + 1
            r = runner.run(argv(d), d)
            if r.returncode != 0:
                problems.append(f"{case.name}, {fault}: the rerun failed: "
                                f"{r.stderr.decode().strip()}")
            if isinstance(case, PairCase) and case.state(d) != new:
                problems.append(f"{case.name}, {fault}: the rerun did not give the new files")
            if isinstance(case, ReportCase):
                case.rerun_check(d, problems, fault)
            left = temporaries(d)
            if left:
                problems.append(f"{case.name}, {fault}: left after the rerun: {left}")
        finally:
            shutil.rmtree(root)
    shown = ", ".join(f"{v} {k}" for k, v in sorted(outcomes.items()))
    print(f"{case.name}: {len(points)} calls on {case.files}, each failed and killed; "
          f"states left: {shown}")


# ---- rows without strace ----

def dead_pid():
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


def sweep(runner, problems):
    """graphprep query-cp beside names that look like temporaries: it removes only
    query1.txt's temporaries of a dead writer whose lock nobody holds."""
    root = tempfile.mkdtemp(prefix="files-")
    d = os.path.join(root, "data") + "/"
    try:
        put(d + "graph.txt", NEW_GRAPH + edges([(1, 4), (2, 4), (2, 7), (3, 7), (1, 9)]))
        dead = dead_pid()
        # (name, locked by a live holder, removed)
        rows = [("notes.tmp.2024", False, False),
                ("graph.txt.tmp.31337", False, False),
                ("x.tmp.4000000.0123456789abcdef", False, False),
                (f"query1.txt.tmp.{dead}", False, False),                      # not our form
                (f"query1.txt.tmp.{dead}.0123456789ABCDEF", False, False),     # not our form
                (f"query_ecc.txt.tmp.{dead}.0123456789abcdef", False, False),  # not written
                (f"query1.txt.tmp.{dead}.00000000000000aa", True, False),  # live, elsewhere
                (f"query1.txt.tmp.{dead}.00000000000000bb", False, True)]
        held = []
        for name, locked, _ in rows:
            put(d + name, b"partial")
            if locked:
                fd = os.open(d + name, os.O_RDONLY)
                fcntl.flock(fd, fcntl.LOCK_EX)
                held.append(fd)
        r = runner.run(["graphprep", "query-cp", d, "10"], d)
        for fd in held:
            os.close(fd)
        if r.returncode != 0:
            problems.append(f"sweep: query-cp failed: {r.stderr.decode().strip()}")
        for name, locked, removed in rows:
            if os.path.exists(d + name) == removed:
                problems.append(f"sweep: {name} {'kept' if removed else 'removed'}"
                                + (" (its lock was held)" if locked else ""))
        print(f"sweep: {sum(1 for r in rows if r[2])} dead writer's temporary removed, "
              f"{sum(1 for r in rows if not r[2])} other names kept")
    finally:
        shutil.rmtree(root)


def permissions(runner, problems):
    """Files replaced by graph-cp, graph-compact and query-cp keep their permission bits."""
    root = tempfile.mkdtemp(prefix="files-")
    d = os.path.join(root, "data") + "/"
    try:
        put(d + "graph.txt", NEW_GRAPH + edges([(1, 4), (2, 4), (2, 7), (3, 7), (1, 9)]))
        for argv, files in ((["graph-cp", d], ["graph.e", "graph.meta"]),
                            (["query-cp", d, "5"], ["query1.txt"]),
                            (["graph-compact", d, d + "out/"], ["out/graph.txt",
                                                                  "out/node_ids.txt"])):
            runner.run(["graphprep"] + argv, d)
            modes = {}
            for i, f in enumerate(files):
                modes[f] = (0o444, 0o640)[i % 2]
                os.chmod(d + f, modes[f])
            r = runner.run(["graphprep"] + argv, d)
            if r.returncode != 0:
                problems.append(f"permissions: {argv[0]} failed: {r.stderr.decode().strip()}")
            for f, mode in modes.items():
                got = os.stat(d + f).st_mode & 0o7777
                if got != mode:
                    problems.append(f"permissions: {argv[0]} left {f} with {oct(got)}, "
                                    f"not {oct(mode)}")
        print("permissions: read-only and group-readable files replaced with their bits")
    finally:
        shutil.rmtree(root)


OTHER_CASES = {"sweep": sweep, "permissions": permissions}


def strace_works():
    if not shutil.which("strace"):
        return False
    r = subprocess.run(["strace", "-f", "-qq", "-o", os.devnull, "-e", "inject=getpid:error=EIO",
                        "true"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return r.returncode == 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    for prog in ("tandor", "coresearch", "trusssearch", "graphprep"):
        ap.add_argument(f"--bin-{prog}", required=True)
    ap.add_argument("--group", choices=sorted(SYSCALL_CASES) + sorted(OTHER_CASES),
                    required=True)
    args = ap.parse_args()
    runner = Runner({p: os.path.abspath(getattr(args, f"bin_{p}"))
                     for p in ("tandor", "coresearch", "trusssearch", "graphprep")})
    problems = []
    if args.group in OTHER_CASES:
        OTHER_CASES[args.group](runner, problems)
    elif not strace_works():
        print("strace is missing or may not trace here (apt-get install strace)")
        return SKIP
    else:
        run_syscall_case(SYSCALL_CASES[args.group], runner, problems)
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
