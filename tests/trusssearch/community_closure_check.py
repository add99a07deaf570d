#!/usr/bin/env python3
"""trusssearch's communities against a brute-force triangle-connectivity closure.

On seeded small random graphs with random (node, k) queries, the k-truss is
found by naive peeling, k-truss edges are joined by union-find over every
triangle of three k-truss edges, and the query's expected communities are the
classes holding an edge of the node, in the order of the node's adjacency list
(first occurrence in the file). Each community the program writes must be
exactly its class as a set, start with the node's edge that opened it, and
list no edge twice; the CSV row must count them.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile


def load(lines):
    """Edges (min, max) in first-occurrence order and adjacency in file order."""
    order, adj, seen = [], {}, set()
    for a, b in lines:
        if a == b:
            continue
        e = (min(a, b), max(a, b))
        if e in seen:
            continue
        seen.add(e)
        order.append(e)
        adj.setdefault(a, []).append(e)
        adj.setdefault(b, []).append(e)
    return order, adj


def k_truss(edges, k):
    alive = set(edges)
    while True:
        nbrs = {}
        for u, v in alive:
            nbrs.setdefault(u, set()).add(v)
            nbrs.setdefault(v, set()).add(u)
        weak = {(u, v) for u, v in alive if len(nbrs[u] & nbrs[v]) < k - 2}
        if not weak:
            return alive
        alive -= weak


def classes(alive):
    parent = {e: e for e in alive}

    def find(e):
        while parent[e] != e:
            parent[e] = parent[parent[e]]
            e = parent[e]
        return e

    nodes = sorted({x for e in alive for x in e})
    for i, a in enumerate(nodes):
        for j in range(i + 1, len(nodes)):
            b = nodes[j]
            if (a, b) not in alive:
                continue
            for c in nodes[j + 1:]:
                if (a, c) in alive and (b, c) in alive:
                    for e in ((a, c), (b, c)):
                        parent[find(e)] = find((a, b))
    groups = {}
    for e in alive:
        groups.setdefault(find(e), set()).add(e)
    return {e: groups[find(e)] for e in alive}


def expected(edges, adj, q, k):
    cls = classes(k_truss(edges, k))
    taken, out = set(), []
    for e in adj.get(q, []):
        if e in cls and e not in taken:
            out.append((e, cls[e]))
            taken |= cls[e]
    return out


def read_communities(path):
    comms, cur = [], []
    if not os.path.exists(path):
        return comms
    for line in open(path):
        if line.strip() == "-1":
            comms.append(cur)
            cur = []
        else:
            a, b = map(int, line.split())
            cur.append((a, b))
    return comms


def one_case(binary, rng, scratch):
    n = rng.randint(4, 22)
    p = rng.uniform(0.15, 0.75)
    lines = [(a, b) if rng.random() < 0.5 else (b, a)
             for a in range(n) for b in range(a + 1, n) if rng.random() < p]
    rng.shuffle(lines)
    lines += rng.sample(lines, min(3, len(lines))) + [(0, 0)]
    edges, adj = load(lines)
    top = max([x for e in lines for x in e], default=0) + 1
    queries = [(rng.randint(0, top), rng.randint(0, 7)) for _ in range(8)]
    d = tempfile.mkdtemp(dir=scratch) + "/"
    with open(d + "graph.txt", "w") as f:
        f.writelines(f"{a} {b}\n" for a, b in lines)
    with open(d + "truss_querynodes.txt", "w") as f:
        f.writelines(f"{q} {k}\n" for q, k in queries)
    r = subprocess.run([binary, d], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        return [f"exit status {r.returncode}: {r.stderr.decode()}"]
    rows = [line.split(",") for line in open(d + "truss_query.csv").read().splitlines()[1:]]
    files = {q: read_communities(f"{d}trusscom/{q}.txt") for q, _ in queries}
    problems = []
    for (q, k), row in zip(queries, rows):
        want = expected(edges, adj, q, k)
        got = [files[q].pop(0) for _ in range(int(row[2]))]
        tag = f"graph {lines}, query ({q}, {k})"
        if len(got) != len(want):
            problems.append(f"{tag}: {len(got)} communities, want {len(want)}")
            continue
        for c, (start, cls) in zip(got, want):
            if c[0] != start or len(set(c)) != len(c) or set(c) != cls:
                problems.append(f"{tag}: community {c}, want class {sorted(cls)} from {start}")
    if len(rows) != len(queries):
        problems.append(f"{len(rows)} CSV rows for {len(queries)} queries")
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--trusssearch", required=True)
    ap.add_argument("--cases", type=int, default=150)
    args = ap.parse_args()
    rng = random.Random(7031)
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        for _ in range(args.cases):
            problems += one_case(args.trusssearch, rng, scratch)
    for p in problems[:20]:
        print(p)
    print(f"{args.cases} random graphs, 8 queries each: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
