#!/usr/bin/env python3
"""What a networkx user runs instead of `tandor DIR/ q FILE` at one k: reads an edge list,
computes networkx's k_clique_communities(G, K) once and answers every query of a query file of
mode q from them, printing the lines mode q prints.

    nx_cpm_query.py GRAPH K QUERIES > ANSWERS

GRAPH: one "u v" pair of node ids per line (lines starting with '#' or '%' skipped).
QUERIES: one query per line, node ids separated by blanks or tabs, optionally led by "k=K"
(which must be this K); blank and '#' lines skipped. For query number Q (query lines counted
from 1): one line "Q<TAB>K<TAB><node count><TAB><ids ascending, blank-separated>" per
K-clique community that contains every node of the query, in ascending smallest node, or
"Q<TAB>0<TAB>0<TAB>" when there is none. A node that is not in the graph is in no community.
Standard error gets "load_s", "task_s" (k_clique_communities) and "answer_s" (reading the
queries and printing the answers), wall seconds each.
"""
import sys
import time

import networkx as nx


def read_graph(path):
    g = nx.Graph()
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2 or parts[0][0] in "#%":
                continue
            u, v = int(parts[0]), int(parts[1])
            if u != v:
                g.add_edge(u, v)
    return g


def read_queries(path, k):
    queries = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            tokens = line.split()
            if not tokens or tokens[0].startswith("#"):
                continue
            if tokens[0].startswith("k="):
                if int(tokens[0][2:]) != k:
                    sys.exit("nx_cpm_query: %s:%d: k is not %d" % (path, number, k))
                tokens = tokens[1:]
            queries.append(sorted(set(int(t) for t in tokens)))
    return queries


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: nx_cpm_query.py GRAPH K QUERIES")
    graph_path, k, query_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    t0 = time.perf_counter()
    g = read_graph(graph_path)
    t1 = time.perf_counter()
    communities = sorted(sorted(c) for c in nx.community.k_clique_communities(g, k))
    t2 = time.perf_counter()
    member = {}
    for i, c in enumerate(communities):
        for v in c:
            member.setdefault(v, []).append(i)
    out = sys.stdout
    for q, nodes in enumerate(read_queries(query_path, k), 1):
        found = member.get(nodes[0], []) if nodes else range(len(communities))
        rest = [set(member.get(v, [])) for v in nodes[1:]]
        lines = []
        for i in found:
            if all(i in r for r in rest):
                c = communities[i]
                lines.append("%d\t%d\t%d\t%s\n" % (q, k, len(c), " ".join(map(str, c))))
        out.write("".join(lines) if lines else "%d\t0\t0\t\n" % q)
    out.flush()
    t3 = time.perf_counter()
    print("load_s %.6f\ntask_s %.6f\nanswer_s %.6f" % (t1 - t0, t2 - t1, t3 - t2),
          file=sys.stderr)


if __name__ == "__main__":
    main()
