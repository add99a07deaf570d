#!/usr/bin/env python3
"""graphprep against networkx on real networks.

Each network is written as it is published (a "#" header, tab-separated
columns, CRLF line ends, edges in random orientation and order, a repeated
edge and a self loop), then converted with graph-ecc, graph-cp, query-ecc,
query-cp and gen-graph. networkx gives the expected simple graph: the edge
files must list exactly its edges in sorted order under the header "n E",
every query node must have at least four neighbours, and every induced edge
file must list the edges of networkx's induced subgraph.

  oracle_test.py GRAPHPREP            the published-style inputs of
      tests/golden, against the answers stored in tests/data/oracle (no
      networkx needed);
  oracle_test.py GRAPHPREP --shared   every graph.txt under ../shared/data
      (relative to the project root), against networkx run live; nothing is
      checked when that folder is absent;
  oracle_test.py --write | --check-stored   recompute the stored answers with
      networkx, and write them or fail when they differ from the file.
"""
import glob
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "data"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import stored_answers  # noqa: E402
from report import report  # noqa: E402

STORED = "graphprep_networks"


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


def expected_of(text, rng):
    """What networkx gives for one input: the edge files' header and the digest
    of their body, the nodes with at least four neighbours, and the node sets
    given to gen-graph with the digest of each expected induced edge file."""
    import networkx as nx
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "graph.txt")
        with open(path, "w", newline="") as f:
            f.write(text)
        g = nx.Graph(read_plain(path))
    g.remove_edges_from(list(nx.selfloop_edges(g)))
    n = max(g.nodes) + 1
    node_sets = [[], rng.sample(sorted(g.nodes), min(30, n)),
                 [0] + sorted(rng.choice(sorted(g.nodes)) for _ in range(200))]
    induced = []
    for nodes in node_sets:
        expected = edge_lines(g, [u for u in nodes if u in g])
        induced.append(stored_answers.digest([f"{expected.count(chr(10))}\n" + expected]))
    return {"header": f"{n} {g.number_of_edges()}\n",
            "body": stored_answers.digest([edge_lines(g)]),
            "four_neighbours": sorted(v for v in g if g.degree(v) >= 4),
            "node_sets": node_sets, "induced": induced}


def text_digest(path):
    return stored_answers.digest([open(path).read()])


def check_network(binary, name, text, expected):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        d = scratch + "/"
        with open(d + "graph.txt", "w", newline="") as f:
            f.write(text)
        header, body = expected["header"], expected["body"]

        run(binary, "graph-ecc", d)
        run(binary, "graph-cp", d)
        edges = open(d + "edges.txt").read()
        if not edges.startswith(header) or \
                stored_answers.digest([edges[len(header):]]) != body:
            problems.append("edges.txt differs from networkx")
        if open(d + "graph.meta").read() != header or text_digest(d + "graph.e") != body:
            problems.append("graph.meta or graph.e differs from networkx")

        run(binary, "query-ecc", d, "50")
        run(binary, "query-cp", d, "50")
        ecc = open(d + "query_ecc.txt").read().split("\n")
        if ecc[0] != "50" or len(ecc) != 52 or any(not l.startswith("1 ") for l in ecc[1:51]):
            problems.append("query_ecc.txt is not 50 lines of '1 r'")
        drawn = [int(l.split()[1]) for l in ecc[1:51]] + \
            [int(x) for x in open(d + "query1.txt").read().split("\n")[:-1]]
        enough = set(expected["four_neighbours"])
        if len(drawn) != 100 or any(r not in enough for r in drawn):
            problems.append("a query node has fewer than four neighbours")

        node_sets = expected["node_sets"]
        for i, nodes in enumerate(node_sets, 1):
            with open(d + f"set_{i}.txt", "w") as f:
                f.write(f"{len(nodes)}\n" + " ".join(map(str, nodes)) + "\n")
        run(binary, "gen-graph", d, "set_", str(len(node_sets)))
        for i, want in enumerate(expected["induced"], 1):
            if text_digest(d + f"set_edge_{i}.txt") != want:
                problems.append(f"set_edge_{i}.txt differs from networkx")
    return [f"{name}: {p}" for p in problems]


def golden_inputs():
    for path in sorted(glob.glob(os.path.join(HERE, "..", "golden", "*", "graphprep", "graph.txt"))):
        yield (os.path.basename(os.path.dirname(os.path.dirname(path))),
               open(path, newline="").read())


def main():
    args = sys.argv[1:]
    if args in (["--write"], ["--check-stored"]):
        rng = random.Random(7)
        answers = {name: expected_of(text, rng) for name, text in golden_inputs()}
        return stored_answers.write_or_check(STORED, answers, args[0] == "--check-stored")
    binary = args[0]
    rng = random.Random(7)
    if args[1:] == ["--shared"]:
        inputs = [("shared/" + os.path.basename(os.path.dirname(path)),
                   published_style(read_plain(path), rng))
                  for path in sorted(glob.glob(os.path.join(SHARED, "*", "graph.txt")))]
        checks = [(name, text, expected_of(text, rng)) for name, text in inputs]
    else:
        stored = stored_answers.load(STORED)
        checks = [(name, text, stored[name]) for name, text in golden_inputs()]
    problems = [p for name, text, expected in checks
                for p in check_network(binary, name, text, expected)]
    return report(problems, f"{len(checks)} networks checked")


if __name__ == "__main__":
    sys.exit(main())
