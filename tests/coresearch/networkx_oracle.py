#!/usr/bin/env python3
"""Checks coresearch against networkx.

For every graph, runs `coresearch DIR/ -i` and compares core_index.txt with
networkx.core_number, then runs `-s` on a spread of (node, k) queries and
compares every community's edge set with the edges that the search must reach:
for a node of core number >= k, its connected component in networkx.k_core(G, k);
otherwise its edges to neighbours of core number >= k plus those neighbours'
components. Each edge must be listed once, smaller id first.

  --set local     the golden fixtures of tests/golden and seeded random graphs
                  with repeated edges, self loops and id gaps, against the
                  answers stored in tests/data/oracle (no networkx needed);
  --set shared    the real networks of ../shared/data (relative to the project
                  root), against networkx run live; skipped when absent;
  --write         recomputes the stored answers of the local set with networkx;
  --check-stored  recomputes them and fails when they differ from the stored file.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import stored_answers  # noqa: E402
from report import report  # noqa: E402

STORED = "coresearch_local"


def read_pairs(path):
    with open(path) as f:
        ints = [int(t) for t in f.read().split()]
    return list(zip(ints[0::2], ints[1::2]))


def build_nx(pairs):
    import networkx as nx
    n = max((max(a, b) for a, b in pairs), default=-1) + 1
    g = nx.Graph()
    g.add_nodes_from(range(n + 1))  # id n is the extra empty id
    g.add_edges_from((a, b) for a, b in pairs if a != b)
    return g, n


class KCoreParts:
    """The connected components of networkx.k_core(G, k) and the edges of each."""

    def __init__(self, g, core, k):
        import networkx as nx
        kcore = nx.k_core(g, k, core_number=core)
        self.comp_of = {}
        for i, comp in enumerate(nx.connected_components(kcore)):
            for v in comp:
                self.comp_of[v] = i
        self.edges = {}
        for a, b in kcore.edges():
            self.edges.setdefault(self.comp_of[a], set()).add((min(a, b), max(a, b)))

    def component_edges(self, v):
        return self.edges.get(self.comp_of[v], set())


def expected_community(g, core, parts, q, k):
    if core[q] >= k:
        return parts.component_edges(q)
    edges = set()
    for w in g.neighbors(q):
        if core[w] >= k:
            edges.add((min(q, w), max(q, w)))
            edges |= parts.component_edges(w)
    return edges


def pick_queries(n, core, rng, count):
    """(node, k) pairs over a few k values: nodes inside, on the edge of and outside each k-core."""
    maxcore = max(core.values(), default=0)
    ks = sorted({0, 1, 2, maxcore // 2, maxcore, maxcore + 1} if count > 10 else
                {2, maxcore // 2, maxcore})
    nodes = list(range(n + 1))
    queries = [(n, 0), (0, 0)]
    for _ in range(count):
        k = rng.choice(ks)
        inside = [v for v in rng.sample(nodes, min(len(nodes), 20)) if core[v] >= k]
        queries.append((rng.choice(inside) if inside and rng.random() < 0.7 else rng.choice(nodes), k))
    return queries


def answers_of(pairs, rng, queries_per_graph, stored=True):
    """What networkx gives for one graph: the core numbers of ids 0..n, the
    queries, and per query the expected edge set: its size and digest when
    `stored`, else the set itself."""
    import networkx as nx
    g, n = build_nx(pairs)
    core = nx.core_number(g)
    queries = pick_queries(n, core, rng, queries_per_graph)
    parts = {k: KCoreParts(g, core, k) for k in {k for _, k in queries}}
    communities = []
    for q, k in queries:
        want = expected_community(g, core, parts[k], q, k)
        communities.append([len(want), stored_answers.digest(want)] if stored else want)
    return {"core": [core[i] for i in range(n + 1)], "queries": [list(x) for x in queries],
            "communities": communities}


def check_graph(binary, name, pairs, answers):
    core = answers["core"]
    queries = [tuple(x) for x in answers["queries"]]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        d = tmp + "/"
        with open(d + "graph.txt", "w") as f:
            f.writelines(f"{a} {b}\n" for a, b in pairs)
        r = subprocess.run([binary, d, "-i"], capture_output=True, text=True)
        if r.returncode != 0:
            return [f"{name}: -i failed: {r.stderr}"]
        got = read_pairs(d + "core_index.txt")
        want = [(i, c) for i, c in enumerate(core)]
        if got != want:
            bad = next(i for i, (x, y) in enumerate(zip(got + [None] * len(want), want)) if x != y)
            return [f"{name}: core index differs first at line {bad + 1}: {got[bad:bad + 1]} vs {want[bad]}"]

        with open(d + "core_querynodes.txt", "w") as f:
            f.writelines(f"{q} {k}\n" for q, k in queries)
        r = subprocess.run([binary, d, "-s"], capture_output=True, text=True)
        if r.returncode != 0:
            return [f"{name}: -s failed: {r.stderr}"]
        listings = {}
        for q in {q for q, _ in queries}:
            text = open(f"{d}corecom/{q}.txt").read().split("\n")
            assert text[-1] == ""
            blocks, cur = [], []
            for line in text[:-1]:
                if line == "-1":
                    blocks.append(cur)
                    cur = []
                else:
                    cur.append(tuple(int(t) for t in line.split(" ")))
            listings[q] = blocks[::-1]
        rows = open(d + "core_query_index.csv").read().splitlines()
        if len(rows) != len(queries) + 1:
            failures.append(f"{name}: {len(rows)} CSV lines for {len(queries)} queries")
        for (q, k), want in zip(queries, answers["communities"]):
            edges = listings[q].pop()
            if isinstance(want, set):
                size, same = len(want), set(edges) == want
            else:
                size, same = want[0], stored_answers.digest(set(edges)) == want[1]
            if any(a >= b for a, b in edges) or len(set(edges)) != len(edges) or not same:
                failures.append(f"{name}: query ({q}, {k}): {len(edges)} edges listed, "
                                f"{size} expected")
    return failures


def random_graphs(rng):
    import networkx as nx
    for i in range(12):
        n = rng.choice([1, 2, 5, 30, 200, 1000])
        m = rng.randint(0, min(n * (n - 1) // 2, n * rng.choice([1, 3, 8])))
        g = nx.gnm_random_graph(n, m, seed=rng.randint(0, 10**9))
        pairs = [tuple(rng.sample(e, 2)) for e in g.edges()]
        pairs += [rng.choice(pairs)[::-1] for _ in range(min(len(pairs), 5))]  # repeats
        pairs += [(x, x) for x in rng.sample(range(n + 3), 2)]  # self loops, one may raise n
        rng.shuffle(pairs)
        yield f"random{i}(n={n},m={m})", pairs
    # a few dense graphs with deep cores
    for i in range(3):
        g = nx.powerlaw_cluster_graph(300, 6, 0.5, seed=rng.randint(0, 10**9))
        yield f"powerlaw{i}", list(g.edges())


def golden_graphs(tests):
    golden = os.path.join(tests, "golden")
    for net in sorted(os.listdir(golden)):
        path = os.path.join(golden, net, "coretruss", "graph.txt")
        if os.path.exists(path):
            yield f"golden/{net}", read_pairs(path)


def local_answers(tests):
    """The local set with networkx's answers; the random graphs' pairs are kept too."""
    rng = random.Random(20240611)
    graphs = [(name, pairs, False) for name, pairs in golden_graphs(tests)]
    graphs += [(name, pairs, True) for name, pairs in random_graphs(rng)]
    out = []
    for name, pairs, keep in graphs:
        entry = {"name": name, **answers_of(pairs, rng, 25 if len(pairs) < 5000 else 6)}
        if keep:
            entry["pairs"] = [list(p) for p in pairs]
        out.append(entry)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin")
    ap.add_argument("--tests", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                    help="the tests/ folder")
    ap.add_argument("--shared-data", default=os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data")),
                    help="real networks to sweep; the sweep is skipped when absent")
    ap.add_argument("--set", choices=["local", "shared"])
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--check-stored", action="store_true")
    args = ap.parse_args()

    if args.write or args.check_stored:
        return stored_answers.write_or_check(STORED, local_answers(args.tests), args.check_stored)
    if not args.bin or not args.set:
        ap.error("--bin and --set are needed to check coresearch")

    failures = []
    checked = 0
    if args.set == "local":
        pairs_of = dict(golden_graphs(args.tests))
        for entry in stored_answers.load(STORED):
            name = entry["name"]
            pairs = [tuple(p) for p in entry["pairs"]] if "pairs" in entry else pairs_of[name]
            failures += check_graph(args.bin, name, pairs, entry)
            checked += 1
    elif os.path.isdir(args.shared_data):
        rng = random.Random(20240611)
        for net in sorted(os.listdir(args.shared_data)):
            path = os.path.join(args.shared_data, net, "graph.txt")
            if os.path.exists(path):
                pairs = read_pairs(path)
                answers = answers_of(pairs, rng, 25 if len(pairs) < 5000 else 6, stored=False)
                failures += check_graph(args.bin, f"data/{net}", pairs, answers)
                checked += 1
    else:
        print(f"{args.shared_data} absent: real networks skipped")
        return 77

    return report(failures, f"{checked} graphs checked, {len(failures)} failures")


if __name__ == "__main__":
    sys.exit(main())
