#!/usr/bin/env python3
"""Checks the cliques that `tandor DIR t` stores against networkx.

For each network, builds the index in a scratch copy of the data directory
and reads "mc.bin" and "imci.bin" back. The set of cliques must equal
networkx's find_cliques on the graph with all n nodes (an isolated node is a
one-node clique); every clique is listed once, ascending, is a clique and is
maximal; the node-to-clique lists name exactly the cliques holding each node,
ascending.

Usage:
  cliques_oracle.py TANDOR --stored   the bundled networks (tests/data and the
      tandor folders of tests/golden) and 60 seeded random graphs (sparse,
      dense, and overlapping planted cliques over a sparse background, edges in
      random orientation and order), against the clique sets stored in
      tests/data/oracle (no networkx needed);
  cliques_oracle.py TANDOR DIR...     each DIR against networkx run live; a DIR
      holds graph.meta and graph.e, or graph.txt (a 0-based edge list,
      converted here: self loops and repeated edges dropped). A DIR that does
      not exist is skipped; when nothing is left to check the script exits with
      status 77 (skipped);
  cliques_oracle.py --write | --check-stored   recompute the stored clique sets
      with networkx, and write them or fail when they differ from the file.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.normpath(os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(TESTS, "support"))
import stored_answers  # noqa: E402

STORED = "tandor_cliques"
BUNDLED = ["data/adjnoun", "data/celegansneural", "data/polbooks"] + \
    [f"golden/{net}/tandor" for net in ("karate", "dolphins", "football", "lesmis", "netscience",
                                        "power")]
RANDOM_GRAPHS = 60


def ints(path):
    data = open(path, "rb").read()
    return struct.unpack("<%di" % (len(data) // 4), data)


def lists(path):
    a = ints(path)
    out, p = [], 1
    for _ in range(a[0]):
        n = a[p]
        out.append(list(a[p + 1:p + 1 + n]))
        p += 1 + n
    assert p == len(a), path
    return out


def prepare(src, dst):
    if os.path.exists(os.path.join(src, "graph.e")):
        for f in ("graph.meta", "graph.e"):
            shutil.copy(os.path.join(src, f), dst)
        return
    seen, edges, n = set(), [], 0
    for line in open(os.path.join(src, "graph.txt")):
        parts = line.split()
        if len(parts) < 2 or line.startswith("#"):
            continue
        u, v = int(parts[0]), int(parts[1])
        n = max(n, u + 1, v + 1)
        key = (min(u, v), max(u, v))
        if u != v and key not in seen:
            seen.add(key)
            edges.append((u, v))
    write_graph(dst, n, edges)


def write_graph(dst, n, records):
    with open(os.path.join(dst, "graph.meta"), "w") as f:
        f.write("%d %d\n" % (n, len(records)))
    with open(os.path.join(dst, "graph.e"), "w") as f:
        f.writelines("%d %d\n" % tuple(e) for e in records)


def random_graph(seed):
    """(n, edge records) of the seeded random graph `seed`."""
    import networkx as nx
    rng = random.Random(seed)
    n = rng.randint(1, 120)
    kind = seed % 3
    edges = set()
    if kind == 0:
        g = nx.gnp_random_graph(n, rng.uniform(0.01, 0.1), seed=seed)
        edges.update(g.edges())
    elif kind == 1:
        n = min(n, 40)
        g = nx.gnp_random_graph(n, rng.uniform(0.3, 0.9), seed=seed)
        edges.update(g.edges())
    else:
        previous = []
        for _ in range(rng.randint(1, 15)):
            members = set(rng.sample(previous, rng.randint(0, len(previous)))) if previous else set()
            target = min(rng.randint(2, 12), n)
            while len(members) < target:
                members.add(rng.randrange(n))
            previous = sorted(members)
            edges.update((a, b) for a in previous for b in previous if a < b)
        edges.update(tuple(sorted(rng.sample(range(n), 2))) for _ in range(n) if n > 1)
    records = [(u, v) if rng.random() < 0.5 else (v, u) for u, v in edges]
    rng.shuffle(records)
    return n, records


def read_graph(d):
    n = int(open(d + "graph.meta").read().split()[0])
    tokens = open(d + "graph.e").read().split()
    return n, list(zip(map(int, tokens[0::2]), map(int, tokens[1::2])))


def networkx_cliques(n, edges):
    """networkx's set of maximal cliques on nodes 0..n-1, each an ascending tuple."""
    import networkx as nx
    g = nx.Graph()
    g.add_nodes_from(range(n))
    g.add_edges_from(edges)
    return {tuple(sorted(c)) for c in nx.find_cliques(g)}


def expected_cliques(n, edges):
    """The size and digest of networkx's set of maximal cliques, as stored."""
    cliques = networkx_cliques(n, edges)
    return [len(cliques), stored_answers.digest(cliques)]


def check(tandor, src, expected=None):
    """Problems of tandor's index on the data directory `src`, against
    `expected` ([count, digest] of the clique set), or networkx's set when None."""
    with tempfile.TemporaryDirectory() as tmp:
        d = tmp + "/"
        prepare(src, d)
        r = subprocess.run([tandor, d, "t"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if r.returncode != 0:
            return "tandor failed: " + r.stderr.decode()
        n, edges = read_graph(d)
        if expected is None:
            expected = networkx_cliques(n, edges)
        cliques = lists(d + "mc.bin")
        node2clique = lists(d + "imci.bin")
    problems = []
    got = set()
    for c in cliques:
        if c != sorted(set(c)):
            problems.append("clique %s is not ascending" % c)
        got.add(tuple(c))
    if len(got) != len(cliques):
        problems.append("%d cliques listed twice" % (len(cliques) - len(got)))
    if isinstance(expected, set):
        if got != expected:
            problems.append("%d cliques missing, %d not maximal cliques"
                            % (len(expected - got), len(got - expected)))
    elif [len(got), stored_answers.digest(got)] != expected:
        problems.append("the %d distinct cliques are not networkx's %d maximal cliques"
                        % (len(got), expected[0]))
    if len(node2clique) != n:
        problems.append("%d node lists for %d nodes" % (len(node2clique), n))
    holders = [[] for _ in range(n)]
    for i, c in enumerate(cliques):
        for v in c:
            holders[v].append(i)
    if holders != node2clique:
        problems.append("node-to-clique lists do not match the cliques")
    return "; ".join(problems)


def stored_answers_of():
    """name -> {"cliques": [count, digest]}, with "n" and "records" for the random graphs."""
    out = {}
    for name in BUNDLED:
        with tempfile.TemporaryDirectory() as tmp:
            prepare(os.path.join(TESTS, name), tmp)
            out[name] = {"cliques": expected_cliques(*read_graph(tmp + "/"))}
    for seed in range(RANDOM_GRAPHS):
        n, records = random_graph(seed)
        out["random%d" % seed] = {"n": n, "records": [list(e) for e in records],
                                  "cliques": expected_cliques(n, records)}
    return out


def check_stored(tandor):
    failed = 0
    stored = stored_answers.load(STORED)
    with tempfile.TemporaryDirectory() as pool:
        for name, entry in stored.items():
            src = os.path.join(TESTS, name)
            if "records" in entry:
                src = os.path.join(pool, name)
                os.mkdir(src)
                write_graph(src, entry["n"], entry["records"])
            problem = check(tandor, src, entry["cliques"])
            if problem or "records" not in entry:
                print("%s: %s" % (name, problem or "ok"))
            failed += bool(problem)
    print("%d graphs checked, %d failed" % (len(stored), failed))
    return 1 if failed else 0


def main():
    args = sys.argv[1:]
    if args[:1] in (["--write"], ["--check-stored"]):
        return stored_answers.write_or_check(STORED, stored_answers_of(), args[0] == "--check-stored")
    tandor = args.pop(0)
    if args == ["--stored"]:
        return check_stored(tandor)
    dirs = [d for d in args if os.path.isdir(d)]
    if not dirs:
        print("no network found; skipped")
        return 77
    failed = 0
    for d in dirs:
        problem = check(tandor, d)
        print("%s: %s" % (d, problem or "ok"))
        failed += bool(problem)
    print("%d graphs checked, %d failed" % (len(dirs), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
