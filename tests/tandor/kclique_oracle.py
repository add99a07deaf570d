#!/usr/bin/env python3
"""Expected answers of the index query on small random graphs, from networkx.

Writes tests/data/tandor/kclique_cases.txt (or checks that the file equals what
it would write, with --check). For every graph and query the expected answer
is the list of (k, community node set) that the index query reports:

- The communities at k are networkx's k_clique_communities(G, k). Each is
  matched to the maximal cliques of size >= k it is made of (the components of
  those cliques under overlaps of at least k - 1; the match is asserted).
- A community stands for one tree node, weighted k - 1 for the largest k at
  which the same cliques form a community.
- Coverage climbs from the finest communities: a community covers the query
  nodes that lie in its cliques of exactly k nodes plus what its sub-communities
  at k + 1 pass up. A community covering the whole query is reported and passes
  nothing up; one that does not passes its coverage up.

File format, one record per line:
  graph N M         then M lines "u v"
  query q1 q2 ...   then one line "community k v1 v2 ..." per reported community,
                    ordered by (k, nodes); "end" closes the query
"""
import argparse
import itertools
import os
import random
import sys

try:
    import networkx as nx
    from networkx.algorithms.community import k_clique_communities
except ImportError:  # the check is skipped where networkx is not installed
    print("networkx is not installed")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "tandor", "kclique_cases.txt")


def components(cliques, k):
    """Components of the cliques of size >= k under overlaps of at least k - 1."""
    big = [c for c in cliques if len(c) >= k]
    parent = list(range(len(big)))

    def find(x):
        while parent[x] != x:
            parent[x] = parent[parent[x]]
            x = parent[x]
        return x

    for i, j in itertools.combinations(range(len(big)), 2):
        if len(big[i] & big[j]) >= k - 1:
            parent[find(i)] = find(j)
    groups = {}
    for i, c in enumerate(big):
        groups.setdefault(find(i), set()).add(c)
    return [frozenset(g) for g in groups.values()]


def hierarchy(G):
    """Maps each distinct clique set (community) to its weight, nodes and sub-communities."""
    cliques = [frozenset(c) for c in nx.find_cliques(G)]
    top = max((len(c) for c in cliques), default=0)
    weight = {}
    by_k = {}
    for k in range(2, top + 1):
        comps = components(cliques, k)
        nodesets = sorted(sorted(frozenset().union(*s)) for s in comps)
        expected = sorted(sorted(c) for c in k_clique_communities(G, k))
        assert nodesets == expected, (k, nodesets, expected)
        by_k[k] = comps
        for s in comps:
            weight[s] = max(weight.get(s, 0), k - 1)
    children = {s: [] for s in weight}
    for s, w in weight.items():
        for sub in by_k.get(w + 2, []):
            if sub <= s:
                children[s].append(sub)
    return weight, children


def answer(weight, children, query):
    q = frozenset(query)
    reported = []
    memo = {}

    def passed(s):
        if s in memo:
            return memo[s]
        w = weight[s]
        cov = set()
        for c in s:
            if len(c) == w + 1:
                cov |= c & q
        for sub in children[s]:
            cov |= passed(sub)
        if q and cov >= q:
            reported.append((w + 1, sorted(frozenset().union(*s))))
            cov = set()
        memo[s] = cov
        return cov

    for s in weight:
        passed(s)
    return sorted(reported)


def random_graph(rng):
    n = rng.randint(4, 16)
    G = nx.gnp_random_graph(n, rng.uniform(0.15, 0.8), seed=rng.randrange(1 << 30))
    if rng.random() < 0.4:  # plant a clique so deeper levels appear
        members = rng.sample(range(n), rng.randint(3, min(n, 7)))
        G.add_edges_from(itertools.combinations(members, 2))
    return G


def cases(seed=20261221, graphs=60):
    rng = random.Random(seed)
    lines = []
    for _ in range(graphs):
        G = random_graph(rng)
        n = G.number_of_nodes()
        edges = sorted(tuple(sorted(e)) for e in G.edges())
        weight, children = hierarchy(G)
        queries = [[v] for v in range(n)]
        for size in (2, 3, 4):
            for _ in range(4):
                query = sorted(rng.sample(range(n), min(size, n)))
                if query not in queries:
                    queries.append(query)
        lines.append(f"graph {n} {len(edges)}")
        lines.extend(f"{u} {v}" for u, v in edges)
        for query in queries:
            lines.append("query " + " ".join(map(str, query)))
            for k, nodes in answer(weight, children, query):
                lines.append(f"community {k} " + " ".join(map(str, nodes)))
            lines.append("end")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true", help="compare with the stored file")
    args = ap.parse_args()
    text = cases()
    if args.check:
        with open(OUT) as f:
            if f.read() != text:
                print(f"{OUT} differs from what networkx gives; regenerate it")
                return 1
        return 0
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
