#!/usr/bin/env python3
"""graphprep against networkx on real networks.

Each network is written as it is published (a "#" header, tab-separated
columns, CRLF line ends, edges in random orientation and order, a repeated
edge and a self loop), then converted with graph-ecc, graph-cp, query-ecc,
query-cp and gen-graph. networkx gives the expected simple graph: the edge
files must list exactly its edges in sorted order under the header "n E",
every query node must have at least four neighbours, and every induced edge
file must list the edges of networkx's induced subgraph.

Networks: the published-style inputs of tests/golden (always present), and
every graph.txt under ../shared/data (relative to the project root) when that
folder exists.
"""
import glob
import os
import random
import subprocess
import sys
import tempfile

import networkx as nx

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "data"))


def read_plain(path):
    """The edges of a graph.txt whose edge lines are "u<blank or tab>v", comments starting with #."""
    edges = []
    with open(path, newline="") as f:
        for line in f:
            if line[:1].isdigit():
                u, v = line.split()[:2]
                edges.append((int(u), int(v)))
    return edges


def published_style(edges, rng):
    edges = [(v, u) if rng.random() < 0.5 else (u, v) for u, v in edges]
    edges.append(edges[len(edges) // 2])
    edges.append((edges[0][0], edges[0][0]))
    rng.shuffle(edges)
    lines = ["# Undirected graph", "# FromNodeId\tToNodeId"] + [f"{u}\t{v}" for u, v in edges]
    return "\r\n".join(lines) + "\r\n"


def run(binary, *args):
    r = subprocess.run(["graphprep", *args], executable=binary, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=300)
    if r.returncode != 0:
        raise AssertionError(f"graphprep {' '.join(args)}: status {r.returncode}: {r.stderr!r}")


def edge_lines(g, nodes=None):
    h = g if nodes is None else g.subgraph(nodes)
    return "".join(f"{u} {v}\n" for u, v in sorted((min(e), max(e)) for e in h.edges()))


def check_network(binary, name, text, rng):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        d = scratch + "/"
        with open(d + "graph.txt", "w", newline="") as f:
            f.write(text)
        g = nx.Graph(read_plain(d + "graph.txt"))
        g.remove_edges_from(list(nx.selfloop_edges(g)))
        n = max(g.nodes) + 1
        header = f"{n} {g.number_of_edges()}\n"
        body = edge_lines(g)

        run(binary, "graph-ecc", d)
        run(binary, "graph-cp", d)
        if open(d + "edges.txt").read() != header + body:
            problems.append("edges.txt differs from networkx")
        if open(d + "graph.meta").read() != header or open(d + "graph.e").read() != body:
            problems.append("graph.meta or graph.e differs from networkx")

        run(binary, "query-ecc", d, "50")
        run(binary, "query-cp", d, "50")
        ecc = open(d + "query_ecc.txt").read().split("\n")
        if ecc[0] != "50" or len(ecc) != 52 or any(not l.startswith("1 ") for l in ecc[1:51]):
            problems.append("query_ecc.txt is not 50 lines of '1 r'")
        drawn = [int(l.split()[1]) for l in ecc[1:51]] + \
            [int(x) for x in open(d + "query1.txt").read().split("\n")[:-1]]
        if len(drawn) != 100 or any(g.degree(r) < 4 for r in drawn):
            problems.append("a query node has fewer than four neighbours")

        node_sets = [[], rng.sample(sorted(g.nodes), min(30, n)),
                     [0] + sorted(rng.choice(sorted(g.nodes)) for _ in range(200))]
        for i, nodes in enumerate(node_sets, 1):
            with open(d + f"set_{i}.txt", "w") as f:
                f.write(f"{len(nodes)}\n" + " ".join(map(str, nodes)) + "\n")
        run(binary, "gen-graph", d, "set_", str(len(node_sets)))
        for i, nodes in enumerate(node_sets, 1):
            expected = edge_lines(g, [u for u in nodes if u in g])
            expected = f"{expected.count(chr(10))}\n" + expected
            if open(d + f"set_edge_{i}.txt").read() != expected:
                problems.append(f"set_edge_{i}.txt differs from networkx")
    return [f"{name}: {p}" for p in problems]


def main():
    binary = sys.argv[1]
    rng = random.Random(7)
    inputs = []
    for path in sorted(glob.glob(os.path.join(HERE, "..", "golden", "*", "graphprep", "graph.txt"))):
        inputs.append((os.path.basename(os.path.dirname(os.path.dirname(path))),
                       open(path, newline="").read()))
    for path in sorted(glob.glob(os.path.join(SHARED, "*", "graph.txt"))):
        inputs.append(("shared/" + os.path.basename(os.path.dirname(path)),
                       published_style(read_plain(path), rng)))
    problems = [p for name, text in inputs for p in check_network(binary, name, text, rng)]
    for p in problems:
        print(p)
    print(f"{len(inputs)} networks checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
