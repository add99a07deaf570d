#!/usr/bin/env python3
"""Checks mode b of tandor against networkx's k-clique percolation.

For a one-node query v, K must be the largest t at which
k_clique_communities(G, t + 1) has a community holding v, the count line the
number of such communities, and the result file one of them ("<size>\\n" then
"<node> " per node, ascending): the only one when the count is 1. A node in no
community at any threshold (an isolated node) gets K=0, count 0 and "0\\n".

  --stored        the tandor data directories of tests/golden, against the
                  answers stored in tests/data/oracle (no networkx needed);
  --shared        a few real networks of the shared network folder, converted
                  from graph.txt, against networkx run live (skipped when the
                  folder is absent);
  --write         recomputes the stored answers with networkx;
  --check-stored  recomputes them and fails when they differ from the stored file.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import stored_answers  # noqa: E402
from report import report  # noqa: E402

STORED = "tandor_baseline"
SHARED_NETWORKS = ["polbooks", "adjnoun", "celegansneural", "cond-mat"]


def read_tandor_dir(path):
    """(n, edges): graph.meta's node count and graph.e's edges."""
    with open(os.path.join(path, "graph.meta")) as f:
        n = int(f.read().split()[0])
    nums = list(map(int, open(os.path.join(path, "graph.e")).read().split()))
    return n, list(zip(nums[0::2], nums[1::2]))


def read_edge_list(path):
    edges = [tuple(map(int, line.split())) for line in open(path) if line.strip()]
    return max(max(e) for e in edges) + 1, edges


def simple_graph(n, edges):
    """The graph as tandor is given it: nodes 0..n-1 (more when an edge names a
    larger id), each edge once as (min, max), sorted."""
    simple = sorted({(min(u, v), max(u, v)) for u, v in edges})
    return max([n] + [v + 1 for _, v in simple]), simple


def write_tandor_dir(n, edges, path):
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "graph.meta"), "w") as f:
        f.write(f"{n} {len(edges)}\n")
    with open(os.path.join(path, "graph.e"), "w") as f:
        f.writelines(f"{u} {v}\n" for u, v in edges)


def pick_queries(g, seed):
    """Ten nodes: an isolated node first when there is one, the rest at random."""
    rng = random.Random(seed)
    isolated = sorted(v for v in g if g.degree(v) == 0)
    queries = isolated[:1]
    others = sorted(v for v in g if g.degree(v) > 0)
    queries += rng.sample(others, 10 - len(queries))
    return queries


def expected_answers(name, n, edges):
    """The queries and, per query, networkx's K and the digests of the
    communities holding the node at that K."""
    import networkx as nx
    from networkx.algorithms.community import k_clique_communities
    g = nx.Graph()
    g.add_nodes_from(range(n))
    g.add_edges_from(edges)
    queries = pick_queries(g, len(name))
    cliques = list(nx.find_cliques(g))
    largest = max(len(c) for c in cliques)
    answers = {v: (0, []) for v in queries}
    for t in range(1, largest + 1):
        comms = [frozenset(c) for c in k_clique_communities(g, t + 1, cliques=cliques)]
        for v in queries:
            holding = [c for c in comms if v in c]
            if holding:
                answers[v] = (t, holding)
    return {"queries": queries,
            "answers": [[answers[v][0], sorted(stored_answers.digest(c) for c in answers[v][1])]
                        for v in queries]}


def check(name, n, edges, expected, tandor, scratch):
    data = os.path.join(scratch, name) + "/"
    write_tandor_dir(n, edges, data)
    queries = expected["queries"]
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
    for j, (v, (k, count), (want_k, holding)) in enumerate(
            zip(queries, lines, expected["answers"]), start=1):
        text = open(os.path.join(data, f"output_clique_{j}.txt")).read()
        size, _, rest = text.partition("\n")
        nodes = [int(x) for x in rest.split(" ")[:-1]] if rest else []
        well_formed = rest == "".join(f"{x} " for x in nodes) and nodes == sorted(nodes)
        if int(k) != want_k or int(count) != len(holding):
            failures.append(f"{name} node {v}: K={k} count={count}, "
                            f"networkx K={want_k} count={len(holding)}")
        elif not well_formed or int(size) != len(nodes):
            failures.append(f"{name} node {v}: malformed result file {text[:60]!r}")
        elif holding and stored_answers.digest(nodes) not in holding:
            failures.append(f"{name} node {v}: written community is not one of networkx's")
        elif not holding and text != "0\n":
            failures.append(f"{name} node {v}: expected an empty result file, got {text[:60]!r}")
    return failures


def golden_graphs(golden):
    for net in sorted(os.listdir(golden)):
        folder = os.path.join(golden, net, "tandor")
        if os.path.isdir(folder):
            yield net, simple_graph(*read_tandor_dir(folder))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tandor")
    ap.add_argument("--golden", default=os.path.join(HERE, "..", "golden"), help="tests/golden")
    ap.add_argument("--shared-data", default=os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "data")))
    mode = ap.add_mutually_exclusive_group(required=True)
    for flag in ("--stored", "--shared", "--write", "--check-stored"):
        mode.add_argument(flag, action="store_true")
    args = ap.parse_args()

    if args.write or args.check_stored:
        answers = {net: expected_answers(net, n, edges)
                   for net, (n, edges) in golden_graphs(args.golden)}
        return stored_answers.write_or_check(STORED, answers, args.check_stored)
    if not args.tandor:
        ap.error("--tandor is needed to check mode b")

    graphs = []
    if args.stored:
        stored = stored_answers.load(STORED)
        for net, (n, edges) in golden_graphs(args.golden):
            graphs.append((net, n, edges, lambda net=net: stored[net]))
    elif os.path.isdir(args.shared_data):
        for net in SHARED_NETWORKS:
            path = os.path.join(args.shared_data, net, "graph.txt")
            if os.path.exists(path):
                n, edges = simple_graph(*read_edge_list(path))
                graphs.append((net, n, edges,
                               lambda net=net, n=n, edges=edges: expected_answers(net, n, edges)))
    else:
        print(f"{args.shared_data} is absent: skipped")
        return 77

    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, n, edges, expected in graphs:
            failures += check(name, n, edges, expected(), os.path.abspath(args.tandor), scratch)
            print(f"{name}: checked")
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
