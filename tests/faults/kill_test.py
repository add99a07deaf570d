#!/usr/bin/env python3
"""Kill tests: every writing program killed at each of its renames and at
random points of its writes, then run again.

The kill points are the test-only switch of the sanitizer build
(common/fault_switch.h): SUITE_FAULT_TRACE lists a run's points, SUITE_KILL_AT
kills the process with SIGKILL at one of them, after writing a random prefix
of the data when the point is a write. Binaries built without the switch
write no trace; every group then skips.

Each kill starts from a scratch copy of the karate fixture holding the files
of an earlier run (the old contents). After the kill:
  - every file written through a temporary is, under its final name, either
    its old or its complete new content (or, for graph.meta, absent);
  - a set of index files or a graph pair that mixes two runs is refused by
    its reader, and a whole set is accepted;
  - an appended report holds its old records followed by a part of the new,
    and a CSV row promises only communities that are all there.
Then the same command runs again without a kill. It must succeed, leave no
temporary (the dead writer's are removed) and leave the complete new files;
an appended report holds its old records, the killed run's queries whose CSV
rows are whole, with their communities (what it ended inside is cut back,
with a note) and the whole new run.

  kill_test.py --bin-tandor B ... --group GROUP [--seed S] [--writes W]
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))
from data_folder import DataFolder  # noqa: E402
from fault_test import GOLDEN, build_fixture, matches  # noqa: E402

SKIP = 77
INDEX_SET = ["index.bin", "meta.bin", "mc.bin", "imci.bin", "index.sum"]
OLD_GRAPH = os.path.join(os.path.dirname(GOLDEN), "dolphins")  # the "old" run's inputs


def golden(rel, base=GOLDEN):
    with open(os.path.join(base, rel), "rb") as f:
        return f.read()


def read(path):
    if not os.path.lexists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def temporaries(d):
    return [os.path.join(r, n) for r, _, names in os.walk(d) for n in names if ".tmp." in n]


class Runner:
    def __init__(self, bins):
        self.bins = bins

    def run(self, prog, args, d, env=None):
        e = {k: v for k, v in os.environ.items()
             if k not in ("SUITE_KILL_AT", "SUITE_FAULT_TRACE")}
        e.update(env or {})
        argv = [d + a[5:] if a.startswith("<DIR>") else a for a in args]
        return subprocess.run([self.bins[prog]] + argv, cwd=os.path.dirname(d.rstrip("/")),
                              env=e, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)

    def kill(self, case, d, point, prefix, problems):
        """Runs `case` in d, killed at fault point `point` (after `prefix` bytes of its write
        when given). Returns the text naming the kill, or None (with the problem noted) when
        the run was not killed there."""
        env = {"SUITE_KILL_AT": f"{point}:{prefix}" if prefix is not None else str(point)}
        r = self.run(case.prog, case.args, d, env)
        what = f"{case.name}: kill at point {point}" + (f" after {prefix} bytes" if prefix is not None else "")
        if r.returncode != -9:
            problems.append(f"{what}: status {r.returncode}, not killed")
            return None
        return what

    def points(self, prog, args, d):
        """The fault points of one run: (number, kind, bytes, path)."""
        trace = os.path.join(os.path.dirname(d.rstrip("/")), "trace")
        r = self.run(prog, args, d, {"SUITE_FAULT_TRACE": trace})
        if r.returncode != 0:
            raise RuntimeError(f"trace run failed: {r.stderr.decode()}")
        out = []
        for line in (read(trace) or b"").decode().splitlines():
            k, kind, n, path = line.split(" ", 3)
            out.append((int(k), kind, int(n), path))
        if os.path.exists(trace):
            os.remove(trace)
        return out


# ---- the scenarios: (prepare folder, command, what to check) ----

class Whole:
    """A writer whose files appear whole through temporaries.

    files: the final names watched. prepare(d): the inputs and the old files.
    after_kill(runner, d, state, problems): extra checks of the state left
    (state: name -> "old" / "new" / "absent").
    """

    def __init__(self, name, prog, args, files, prepare, after_kill=None, absent_ok=(),
                 random_content=False):
        self.name, self.prog, self.args, self.files = name, prog, args, files
        self.prepare, self.after_kill, self.absent_ok = prepare, after_kill, set(absent_ok)
        # Files drawn at random each run: "new" is any file of the new run's line count.
        self.random_content = random_content

    def same(self, got, new):
        if not self.random_content or got is None or new is None:
            return got == new
        return got.endswith(b"\n") and got.count(b"\n") == new.count(b"\n")

    def check(self, runner, point, prefix, rng, problems):
        with DataFolder("kill-") as s:
            self.prepare(s.d)
            old = {f: read(s.d + f) for f in self.files}
            with DataFolder("kill-") as ref:
                self.prepare(ref.d)
                r = runner.run(self.prog, self.args, ref.d)
                new = {f: read(ref.d + f) for f in self.files}
            what = runner.kill(self, s.d, point, prefix, problems)
            if what is None:
                return None
            state = {}
            for f in self.files:
                got = read(s.d + f)
                if got != old[f] and self.same(got, new[f]):
                    state[f] = "new"
                elif got == old[f]:
                    state[f] = "old"
                elif got is None and f in self.absent_ok:
                    state[f] = "absent"
                else:
                    problems.append(f"{what}: {f} is neither its old nor its new content")
                    return None
            if self.after_kill:
                self.after_kill(runner, s.d, state, what, problems)
            r = runner.run(self.prog, self.args, s.d)
            if r.returncode != 0:
                problems.append(f"{what}: the rerun failed: {r.stderr.decode().strip()}")
            for f in self.files:
                if not self.same(read(s.d + f), new[f]):
                    problems.append(f"{what}: after the rerun {f} is not the new content")
            left = temporaries(s.d)
            if left:
                problems.append(f"{what}: temporaries left after the rerun: {left}")
            return "".join(state[f][0] for f in self.files)


def index_after_kill(runner, d, state, what, problems):
    """Mode o on what the killed build left: a mixed set refused, a whole set accepted."""
    mixed = len(set(state.values())) > 1
    r = runner.run("tandor", ["<DIR>", "o"], d)
    err = r.stderr.decode()
    if mixed and (r.returncode != 1 or "run mode t again" not in err):
        problems.append(f"{what}: a mixed index set {state} was not refused: "
                        f"status {r.returncode}, {err.strip()}")
    if not mixed and r.returncode != 0:
        problems.append(f"{what}: a whole index set was refused: {err.strip()}")


def graph_after_kill(runner, d, state, what, problems):
    """Never a graph.meta beside a graph.e of another run; tandor reads what is left."""
    if state["graph.meta"] != "absent" and state["graph.meta"] != state["graph.e"]:
        problems.append(f"{what}: graph.meta {state['graph.meta']} beside graph.e {state['graph.e']}")
        return
    r = runner.run("tandor", ["<DIR>", "t"], d)
    if state["graph.meta"] == "absent":
        if r.returncode != 1 or (d + "graph.meta") not in r.stderr.decode():
            problems.append(f"{what}: tandor t without graph.meta: status {r.returncode}")
    elif r.returncode != 0:
        problems.append(f"{what}: tandor t refused a whole pair: {r.stderr.decode().strip()}")
    for f in INDEX_SET:
        if os.path.exists(d + f):
            os.remove(d + f)


def copy_golden(pairs):
    def step(d):
        for src, dest in pairs:
            shutil.copy(src, d + dest)
    return step


def tandor_t():
    def prepare(d):
        build_fixture("tandor", d)
        copy_golden([(os.path.join(OLD_GRAPH, "expected/tandor-t", f), f) for f in INDEX_SET])(d)
    return [Whole("tandor t", "tandor", ["<DIR>", "t"], INDEX_SET, prepare, index_after_kill)]


def tandor_b():
    files = [f"output_clique_{i}.txt" for i in range(1, 11)]

    def prepare(d):
        build_fixture("tandor", d)
        for f in files:
            with open(d + f, "wb") as out:
                out.write(b"old\n")
    return [Whole("tandor b", "tandor", ["<DIR>", "b"], files, prepare)]


def tandor_g():
    files = [f"query_100_{size}.txt" for size in (2, 5, 10, 20, 30)]

    def prepare(d):
        build_fixture("tandor-index", d)
        for f in files:
            with open(d + f, "wb") as out:
                out.write(b"old\n")
    return [Whole("tandor g", "tandor", ["<DIR>", "g"], files, prepare, random_content=True)]


def graphprep_jobs():
    def prepare_cp(d):
        build_fixture("graphprep", d)
        copy_golden([(os.path.join(OLD_GRAPH, "tandor", f), f) for f in ("graph.e", "graph.meta")])(d)
    out = [Whole("graphprep graph-cp", "graphprep", ["graph-cp", "<DIR>"], ["graph.e", "graph.meta"],
                 prepare_cp, graph_after_kill, absent_ok=["graph.meta"])]
    for job, extra, files in (("graph-ecc", [], ["edges.txt"]),
                              ("query-cp", ["10"], ["query1.txt"]),
                              ("query-ecc", ["10"], ["query_ecc.txt"]),
                              ("gen-graph", ["ns", "2"], ["nsedge_1.txt", "nsedge_2.txt"])):
        def prepare(d, files=files):
            build_fixture("graphprep", d)
            for f in files:
                with open(d + f, "wb") as o:
                    o.write(b"old\n")
            for i, ids in ((1, b"3 0 1 2\n"), (2, b"4 0 1 2 3\n")):
                with open(d + f"ns{i}.txt", "wb") as o:
                    o.write(ids)
        out.append(Whole(f"graphprep {job}", "graphprep", [job, "<DIR>"] + extra, files, prepare))
    return out


# ---- appending writers ----

def cut_to_records(data, community):
    """What the next run keeps of a file it finds: its whole records."""
    if not community:
        return data[:data.rfind(b"\n") + 1]
    if data.endswith(b"\n-1\n") or data == b"-1\n":
        return data
    at = data.rfind(b"\n-1\n")
    return data[:at + 4] if at >= 0 else (b"-1\n" if data.startswith(b"-1\n") else b"")


class Appending:
    """coresearch -s and trusssearch: a CSV report and one community file per query node."""

    def __init__(self, name, prog, args, fixture, run, csv, folder):
        self.name, self.prog, self.args, self.fixture = name, prog, args, fixture
        self.csv, self.folder = csv, folder
        self.block = {csv: golden(f"expected/{run}/{csv[:-4]}.T.csv")}
        for f in os.listdir(os.path.join(GOLDEN, "expected", run, folder)):
            self.block[f"{folder}/{f}"] = golden(f"expected/{run}/{folder}/{f}")
        self.files = sorted(self.block)

    def prepare(self, runner, d):
        build_fixture(self.fixture, d)
        runner.run(self.prog, self.args, d)  # the earlier run whose records are the old ones

    def promised(self, csv_part):
        """Community records promised per community file by the whole rows of a CSV part."""
        counts = {}
        for line in csv_part.split(b"\n")[1:-1]:  # after the header; the last piece is unended
            node, _, count = line.split(b",")[:3]
            f = f"{self.folder}/{node.decode()}.txt"
            counts[f] = counts.get(f, 0) + int(count)
        return counts

    def check(self, runner, point, prefix, rng, problems):
        """After the kill a row promises only communities that are all there; the rerun keeps
        the killed run's queries whose rows are whole, with their communities, and no more."""
        with DataFolder("kill-") as s:
            self.prepare(runner, s.d)
            old = {f: read(s.d + f) or b"" for f in self.files}
            what = runner.kill(self, s.d, point, prefix, problems)
            if what is None:
                return None
            after = {f: read(s.d + f) or b"" for f in self.files}
            promised = self.promised(after[self.csv][len(old[self.csv]):])
            keep = {self.csv: cut_to_records(after[self.csv], False)}
            for f in self.files:
                if not after[f].startswith(old[f]):
                    problems.append(f"{what}: {f} lost its old records")
                if f == self.csv:
                    continue
                new = after[f][len(old[f]):]
                if not self.block[f].startswith(new):
                    problems.append(f"{what}: {f} holds more than a part of the new records")
                whole = 1 if new.startswith(b"-1\n") else 0
                whole += new.count(b"\n-1\n")
                if whole < promised.get(f, 0):
                    problems.append(f"{what}: the CSV promises {promised[f]} communities in {f}, "
                                    f"which holds {whole}")
                kept = self.block[f]
                for _ in range(promised.get(f, 0)):
                    kept = kept[kept.index(b"-1\n") + 3:] if kept.startswith(b"-1\n") else \
                        kept[kept.index(b"\n-1\n") + 4:]
                keep[f] = old[f] + self.block[f][:len(self.block[f]) - len(kept)]
            cut_any = any(keep[f] != after[f] for f in self.files)
            r = runner.run(self.prog, self.args, s.d)
            err = r.stderr.decode()
            if r.returncode != 0:
                problems.append(f"{what}: the rerun failed: {err.strip()}")
            if cut_any != ("cut back" in err):
                problems.append(f"{what}: cut-back note {'missing' if cut_any else 'unexpected'}: {err.strip()}")
            for f in self.files:
                if not matches(keep[f] + self.block[f], read(s.d + f) or b"", s.d):
                    problems.append(f"{what}: after the rerun {f} is not the killed run's whole "
                                    "queries followed by the whole new run")
            return "cut" if cut_any else "whole"


class CoreIndex:
    """coresearch -i: core_index.txt is the old lines or the old lines and the whole new block."""
    name, prog, args = "coresearch -i", "coresearch", ["<DIR>", "-i"]

    def check(self, runner, point, prefix, rng, problems):
        with DataFolder("kill-") as s:
            build_fixture("coretruss-index", s.d)
            old = read(s.d + "core_index.txt")
            block = golden("expected/coresearch-i/core_index.txt")
            what = runner.kill(self, s.d, point, prefix, problems)
            if what is None:
                return None
            after = read(s.d + "core_index.txt")
            if after not in (old, old + block):
                problems.append(f"{what}: core_index.txt is neither as before nor with the whole new block")
                return None
            r = runner.run("coresearch", ["<DIR>", "-s"], s.d)
            if r.returncode != 0:
                problems.append(f"{what}: -s on the index left failed: {r.stderr.decode().strip()}")
            r = runner.run(self.prog, self.args, s.d)
            if r.returncode != 0 or read(s.d + "core_index.txt") != after + block:
                problems.append(f"{what}: the rerun did not add one whole block")
            if temporaries(s.d):
                problems.append(f"{what}: temporaries left after the rerun: {temporaries(s.d)}")
            return "new" if after != old else "old"


def coresearch_i():
    return [CoreIndex()]


def coresearch_s():
    return [Appending("coresearch -s", "coresearch", ["<DIR>", "-s"], "coretruss-index",
                      "coresearch-s", "core_query_index.csv", "corecom")]


def trusssearch():
    return [Appending("trusssearch", "trusssearch", ["<DIR>"], "coretruss", "trusssearch",
                      "truss_query.csv", "trusscom")]


# ---- a shared folder: locks and temporaries (no kill points needed) ----

def dead_pid():
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


def shared_folder(runner, problems):
    """A run that would append while another holds the folder waits for it;
    runs started together leave whole runs one after the other."""
    import fcntl
    import time
    for name, prog, args, fixture, run, files in (
            ("coresearch -s", "coresearch", ["<DIR>", "-s"], "coretruss-index", "coresearch-s",
             ["core_query_index.csv", "corecom/0.txt"]),
            ("coresearch -i", "coresearch", ["<DIR>", "-i"], "coretruss", "coresearch-i",
             ["core_index.txt"]),
            ("trusssearch", "trusssearch", ["<DIR>"], "coretruss", "trusssearch",
             ["truss_query.csv", "trusscom/0.txt"])):
        with DataFolder("kill-") as s:
            build_fixture(fixture, s.d)
            lock = os.open(s.d, os.O_RDONLY | os.O_DIRECTORY)
            fcntl.flock(lock, fcntl.LOCK_EX)
            argv = [s.d if a == "<DIR>" else a for a in args]
            p = subprocess.Popen([runner.bins[prog]] + argv, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
            time.sleep(0.5)
            waiting = p.poll() is None and not any(os.path.exists(s.d + f) for f in files)
            os.close(lock)
            out, err = p.communicate(timeout=120)
            if not waiting or b"waiting for another run" not in err:
                problems.append(f"{name}: did not wait for the folder's lock holder: {err!r}")
            for f in files:
                if not matches(golden(f"expected/{run}/{f[:-4]}.T.csv" if f.endswith(".csv") else
                                      f"expected/{run}/{f}"), read(s.d + f) or b"", s.d):
                    problems.append(f"{name}: {f} is not one whole run after the wait")
        print(f"{name}: waited for the lock holder, then wrote one whole run")
    runs = 3
    with DataFolder("kill-") as s:
        build_fixture("coretruss-index", s.d)
        procs = [subprocess.Popen([runner.bins["coresearch"], s.d, "-s"], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE) for _ in range(runs)]
        for p in procs:
            p.communicate(timeout=120)
            if p.returncode != 0:
                problems.append(f"{runs} coresearch -s at once: status {p.returncode}")
        csv = golden("expected/coresearch-s/core_query_index.T.csv")
        if not matches(csv * runs, read(s.d + "core_query_index.csv") or b"", s.d):
            problems.append(f"{runs} coresearch -s at once: the CSV is not {runs} whole runs")
        for f in os.listdir(os.path.join(GOLDEN, "expected/coresearch-s/corecom")):
            if read(s.d + "corecom/" + f) != golden("expected/coresearch-s/corecom/" + f) * runs:
                problems.append(f"{runs} coresearch -s at once: corecom/{f} is not {runs} whole runs")
    print(f"{runs} coresearch -s started together: {runs} whole runs one after the other")


def temporaries_left(runner, problems):
    """Temporaries of dead writers are removed, a live writer's and names that
    are no temporaries of the files written are kept, and
    links planted at the names of the old scheme lead nowhere."""
    for name, prog, args, fixture, final in (
            ("tandor t", "tandor", ["<DIR>", "t"], "tandor", "index.bin"),
            ("graphprep graph-cp", "graphprep", ["graph-cp", "<DIR>"], "graphprep", "graph.e"),
            ("coresearch -i", "coresearch", ["<DIR>", "-i"], "coretruss", "core_index.txt")):
        with DataFolder("kill-") as s:
            build_fixture(fixture, s.d)
            dead = dead_pid()
            stale = [f"{final}.tmp.{dead}.0123456789abcdef"]
            # Not temporaries of the files this run writes (files_test.py holds more).
            foreign = [f"{final}.tmp.{dead}", f"other.txt.tmp.{dead}.fedcba9876543210"]
            live = f"{final}.tmp.{os.getpid()}.0123456789abcdef"
            for f in stale + foreign + [live]:
                with open(s.d + f, "wb") as o:
                    o.write(b"partial")
            outside = os.path.join(s.root, "outside.txt")
            with open(outside, "wb") as o:
                o.write(b"keep\n")
            planted = [f"{final}.tmp.{dead + i}" for i in range(1, 40)]
            for f in planted:
                os.symlink(outside, s.d + f)
            r = runner.run(prog, args, s.d)
            left = set(os.listdir(s.d))
            if r.returncode != 0:
                problems.append(f"{name}: failed beside stale temporaries: {r.stderr.decode()}")
            if left & set(stale):
                problems.append(f"{name}: dead writers' temporaries kept: {sorted(left & set(stale))}")
            if live not in left or not set(foreign) <= left:
                problems.append(f"{name}: a live writer's or a foreign temporary was removed")
            if read(outside) != b"keep\n":
                problems.append(f"{name}: wrote through a link planted at a temporary name")
            if os.path.islink(s.d + final):
                problems.append(f"{name}: {final} is a link")
        print(f"{name}: {len(stale)} dead writers' temporaries removed, a live one kept, "
              f"{len(planted)} planted links unused")


CHECKS = {"shared-folder": shared_folder, "temporaries": temporaries_left}

GROUPS = {
    "tandor-t": tandor_t,
    "tandor-b": tandor_b,
    "tandor-g": tandor_g,
    "graphprep": graphprep_jobs,
    "coresearch-i": coresearch_i,
    "coresearch-s": coresearch_s,
    "trusssearch": trusssearch,
}


def plan(points, rng, writes):
    """Every point before and after a rename or an unlink, and `writes` random write
    points each with a random prefix."""
    chosen = [(k, None) for k, kind, _, _ in points if kind != "write"]
    write_points = [(k, n) for k, kind, n, _ in points if kind == "write"]
    for k, n in sorted(rng.sample(write_points, min(writes, len(write_points)))):
        chosen.append((k, rng.randint(0, n)))
    return sorted(chosen)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    for prog in ("tandor", "coresearch", "trusssearch", "graphprep"):
        ap.add_argument(f"--bin-{prog}", required=True)
    ap.add_argument("--group", choices=sorted(GROUPS) + sorted(CHECKS), required=True)
    ap.add_argument("--seed", type=int, default=15)
    ap.add_argument("--writes", type=int, default=12, help="random write points per command")
    args = ap.parse_args()
    runner = Runner({p: os.path.abspath(getattr(args, f"bin_{p}"))
                     for p in ("tandor", "coresearch", "trusssearch", "graphprep")})
    rng = random.Random(args.seed)
    problems = []
    if args.group in CHECKS:
        CHECKS[args.group](runner, problems)
        for p in problems:
            print("FAIL " + p)
        return 1 if problems else 0
    for sc in GROUPS[args.group]():
        with DataFolder("kill-") as s:
            if isinstance(sc, Appending):
                sc.prepare(runner, s.d)
            elif isinstance(sc, Whole):
                sc.prepare(s.d)
            else:
                build_fixture("coretruss-index", s.d)
            points = runner.points(sc.prog, sc.args, s.d)
        if not points:
            print(f"{sc.name}: no kill points (a build without SUITE_FAULT_SWITCH)")
            return SKIP
        kills = plan(points, rng, args.writes)
        outcomes = {}
        for k, prefix in kills:
            outcome = sc.check(runner, k, prefix, rng, problems)
            if outcome is not None:
                outcomes[outcome] = outcomes.get(outcome, 0) + 1
        renames = sum(1 for _, kind, _, _ in points if kind != "write")
        shown = ", ".join(f"{v} {k}" for k, v in sorted(outcomes.items()))
        print(f"{sc.name}: {len(points)} points ({renames} at renames or unlinks), "
              f"{len(kills)} kills; states left: {shown}")
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
