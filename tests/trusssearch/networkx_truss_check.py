#!/usr/bin/env python3
"""The bounded truss decomposition against networkx's k_truss.

For every graph, networkx gives the edge sets E_k = k_truss(G, k) for
k = 2, 3, ... until empty; an edge's trussness is the largest k with the edge
in E_k. truss_contract_check then runs the decomposition for every k and
checks that truss[e] >= k holds exactly on E_k, with the exact values and
removed flags the decomposition promises.

Graphs: the golden networks of tests/golden (always), every graph of the
shared data folder when it exists, and seeded random graphs written with both
orientations, repeated edges, self loops and unused ids. networkx needs about
100 s for astro-ph, so that graph runs as a test of its own (--only).
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

import networkx as nx


def read_edge_list(path):
    nums = list(map(int, open(path).read().split()))
    g = nx.Graph()
    for a, b in zip(nums[0::2], nums[1::2]):
        if a != b:
            g.add_edge(a, b)
    return g


def trussness(g):
    """Edge (min, max) -> trussness, from nested k_truss calls."""
    t = {tuple(sorted(e)): 2 for e in g.edges()}
    h, k = g, 3
    while h.number_of_edges() > 0:
        h = nx.k_truss(h, k)
        for e in h.edges():
            t[tuple(sorted(e))] = k
        k += 1
    return t


def check(tool, graph_path, label, scratch):
    ref_path = os.path.join(scratch, "reference.txt")
    with open(ref_path, "w") as f:
        for (u, v), k in trussness(read_edge_list(graph_path)).items():
            f.write(f"{u} {v} {k}\n")
    r = subprocess.run([tool, graph_path, ref_path], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    status = "ok" if r.returncode == 0 else "FAILED"
    print(f"{label}: {r.stdout.strip().splitlines()[-1] if r.stdout else ''} {status}")
    if r.returncode != 0:
        print(r.stdout)
    return r.returncode == 0


def write_messy(g, path, rng):
    """Writes g's edges in random order and orientation, with noise."""
    edges = list(g.edges())
    rng.shuffle(edges)
    lines = []
    for u, v in edges:
        lines.append((u, v) if rng.random() < 0.5 else (v, u))
        if rng.random() < 0.05:
            lines.append((v, u))
        if rng.random() < 0.02:
            lines.append((u, u))
    with open(path, "w") as f:
        f.writelines(f"{a} {b}\n" for a, b in lines)


def random_graphs(rng):
    yield "gnp_40_0.3", nx.gnp_random_graph(40, 0.3, seed=rng.randrange(1 << 30))
    yield "gnp_300_0.05", nx.gnp_random_graph(300, 0.05, seed=rng.randrange(1 << 30))
    yield "barabasi_2000_6", nx.barabasi_albert_graph(2000, 6, seed=rng.randrange(1 << 30))
    # Overlapping cliques over a sparse background, ids spread with gaps.
    g = nx.gnm_random_graph(3000, 6000, seed=rng.randrange(1 << 30))
    for _ in range(150):
        size = rng.randint(3, 14)
        nodes = rng.sample(range(3000), size)
        g.add_edges_from((a, b) for i, a in enumerate(nodes) for b in nodes[i + 1:])
    yield "planted_cliques_3000", nx.relabel_nodes(g, {x: 3 * x + 1 for x in g.nodes()})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--golden", required=True, help="tests/golden")
    ap.add_argument("--shared", default=os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data")))
    ap.add_argument("--only", help="check just this shared graph")
    ap.add_argument("--skip", action="append", default=[],
                    help="leave out this shared graph (checked by a run with --only)")
    args = ap.parse_args()

    ok = True
    with tempfile.TemporaryDirectory() as scratch:
        if args.only:
            path = os.path.join(args.shared, args.only, "graph.txt")
            if not os.path.exists(path):
                print(f"{path} absent: skipped")
                return 0
            return 0 if check(args.tool, path, f"shared/{args.only}", scratch) else 1
        for net in sorted(os.listdir(args.golden)):
            path = os.path.join(args.golden, net, "coretruss", "graph.txt")
            if os.path.exists(path):
                ok &= check(args.tool, path, f"golden/{net}", scratch)
        if os.path.isdir(args.shared):
            for net in sorted(set(os.listdir(args.shared)) - set(args.skip)):
                path = os.path.join(args.shared, net, "graph.txt")
                if os.path.exists(path):
                    ok &= check(args.tool, path, f"shared/{net}", scratch)
        else:
            print(f"{args.shared} absent: shared graphs skipped")
        rng = random.Random(20240611)
        for label, g in random_graphs(rng):
            path = os.path.join(scratch, "graph.txt")
            write_messy(g, path, rng)
            ok &= check(args.tool, path, f"random/{label}", scratch)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
