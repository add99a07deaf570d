#!/usr/bin/env python3
"""Checks mode b of tandor against networkx's k-clique percolation.

For a one-node query v, K must be the largest t at which
k_clique_communities(G, t + 1) has a community holding v, the count line the
number of such communities, and the result file one of them ("<size>\\n" then
"<node> " per node, ascending): the only one when the count is 1. A node in no
community at any threshold (an isolated node) gets K=0, count 0 and "0\\n".

Graphs: the tandor data directories of tests/golden, and, when the shared
network folder exists, a few more real networks converted from graph.txt.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

import networkx as nx
from networkx.algorithms.community import k_clique_communities

SHARED_NETWORKS = ["polbooks", "adjnoun", "celegansneural", "cond-mat"]


def read_tandor_dir(path):
    with open(os.path.join(path, "graph.meta")) as f:
        n = int(f.read().split()[0])
    g = nx.Graph()
    g.add_nodes_from(range(n))
    nums = list(map(int, open(os.path.join(path, "graph.e")).read().split()))
    g.add_edges_from(zip(nums[0::2], nums[1::2]))
    return g


def write_tandor_dir(g, path):
    os.makedirs(path, exist_ok=True)
    edges = sorted((min(u, v), max(u, v)) for u, v in g.edges())
    with open(os.path.join(path, "graph.meta"), "w") as f:
        f.write(f"{g.number_of_nodes()} {len(edges)}\n")
    with open(os.path.join(path, "graph.e"), "w") as f:
        f.writelines(f"{u} {v}\n" for u, v in edges)


def read_edge_list(path):
    edges = [tuple(map(int, line.split())) for line in open(path) if line.strip()]
    g = nx.Graph()
    g.add_nodes_from(range(max(max(e) for e in edges) + 1))
    g.add_edges_from(edges)
    return g


def pick_queries(g, seed):
    """Ten nodes: an isolated node first when there is one, the rest at random."""
    rng = random.Random(seed)
    isolated = sorted(v for v in g if g.degree(v) == 0)
    queries = isolated[:1]
    others = sorted(v for v in g if g.degree(v) > 0)
    queries += rng.sample(others, 10 - len(queries))
    return queries


def expected_answers(g, queries):
    cliques = list(nx.find_cliques(g))
    largest = max(len(c) for c in cliques)
    answers = {v: (0, []) for v in queries}
    for t in range(1, largest + 1):
        comms = [frozenset(c) for c in k_clique_communities(g, t + 1, cliques=cliques)]
        for v in queries:
            holding = [c for c in comms if v in c]
            if holding:
                answers[v] = (t, holding)
    return answers


def check(name, g, tandor, scratch):
    data = os.path.join(scratch, name) + "/"
    write_tandor_dir(g, data)
    queries = pick_queries(g, len(name))
    with open(os.path.join(data, "query1.txt"), "w") as f:
        f.writelines(f"{v}\n" for v in queries)
    run = subprocess.run([tandor, data, "b"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=600)
    if run.returncode != 0:
        return [f"{name}: status {run.returncode}: {run.stderr.decode()}"]
    lines = re.findall(r"K=(-?\d+),Number of Communities=(\d+)", run.stdout.decode())
    if len(lines) != len(queries):
        return [f"{name}: {len(lines)} answer lines for {len(queries)} queries"]
    failures = []
    expected = expected_answers(g, queries)
    for j, (v, (k, count)) in enumerate(zip(queries, lines), start=1):
        want_k, holding = expected[v]
        text = open(os.path.join(data, f"output_clique_{j}.txt")).read()
        size, _, rest = text.partition("\n")
        nodes = [int(x) for x in rest.split(" ")[:-1]] if rest else []
        well_formed = rest == "".join(f"{x} " for x in nodes) and nodes == sorted(nodes)
        if int(k) != want_k or int(count) != len(holding):
            failures.append(f"{name} node {v}: K={k} count={count}, "
                            f"networkx K={want_k} count={len(holding)}")
        elif not well_formed or int(size) != len(nodes):
            failures.append(f"{name} node {v}: malformed result file {text[:60]!r}")
        elif holding and frozenset(nodes) not in holding:
            failures.append(f"{name} node {v}: written community is not one of networkx's")
        elif not holding and text != "0\n":
            failures.append(f"{name} node {v}: expected an empty result file, got {text[:60]!r}")
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tandor", required=True)
    ap.add_argument("--golden", required=True, help="tests/golden")
    ap.add_argument("--shared", default=os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data")))
    args = ap.parse_args()

    graphs = []
    for net in sorted(os.listdir(args.golden)):
        folder = os.path.join(args.golden, net, "tandor")
        if os.path.isdir(folder):
            graphs.append((net, lambda folder=folder: read_tandor_dir(folder)))
    if os.path.isdir(args.shared):
        for net in SHARED_NETWORKS:
            path = os.path.join(args.shared, net, "graph.txt")
            if os.path.exists(path):
                graphs.append((net, lambda path=path: read_edge_list(path)))
    else:
        print(f"{args.shared} is absent: checking the bundled networks only")

    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, load in graphs:
            failures += check(name, load(), os.path.abspath(args.tandor), scratch)
            print(f"{name}: checked")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
