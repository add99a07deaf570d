#!/usr/bin/env python3
"""Checks mode q of tandor against networkx's k-clique percolation.

Each network is indexed with mode t and asked a query file of node sets of 1,
2, 5, 10, 20, 30 and 40 nodes (drawn inside one of networkx's communities, so
that most answers are not empty, and at random), each without k and with k=K,
and of one line "k=K" with no nodes per K up to one past the largest clique.
  - With k=K the answer is exactly the communities of
    k_clique_communities(G, K) that contain every query node, ascending
    smallest node (then lexicographic).
  - Without k every community answered is one of networkx's at its k and
    contains the query, and the ones at the largest k answered are exactly
    networkx's at the largest k that has one containing the query (no answer
    when no k does); the lines run in descending k, then ascending smallest
    node (then lexicographic).
  - Every line is "<query>\\t<k>\\t<count>\\t<ids ascending>" with count the
    number of ids, or "<query>\\t0\\t0\\t" alone for a query with no answer.
  - Mode b against mode q on the directory's query1.txt (ten one-node
    queries, a query file as it stands): when mode b prints K=t with c
    communities, q's largest k for the node is t + 1, it has c communities
    there, and mode b's output_clique_J.txt is one of them; when mode b
    prints K=0, q answers nothing.

  --stored        the tandor data directories of tests/golden and the
                  networks of tests/data, against the answers stored in
                  tests/data/oracle (no networkx needed);
  --shared        a few larger real networks of the shared network folder,
                  converted from graph.txt, against networkx run live (exit
                  status 77, skipped, when the folder is absent);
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
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import stored_answers  # noqa: E402
from report import report  # noqa: E402
from baseline_oracle import read_edge_list, read_tandor_dir, simple_graph, write_tandor_dir  # noqa: E402

STORED = "tandor_cpm_query"
DATA_NETWORKS = ["adjnoun", "celegansneural", "polbooks"]
SHARED_NETWORKS = ["cond-mat", "astro-ph"]
SIZES = [1, 2, 5, 10, 20, 30, 40]
SKIPPED = 77


def networkx_communities(n, edges):
    """{k: communities} for every k from 2 to the largest clique size, each
    community a frozenset, from networkx's k_clique_communities."""
    import networkx as nx
    from networkx.algorithms.community import k_clique_communities
    g = nx.Graph()
    g.add_nodes_from(range(n))
    g.add_edges_from(edges)
    cliques = list(nx.find_cliques(g))
    largest = max(len(c) for c in cliques)
    return {k: [frozenset(c) for c in k_clique_communities(g, k, cliques=cliques)]
            for k in range(2, largest + 1)}


def draw_query1(name, n, edges):
    """Ten one-node queries for a network without query1.txt: an isolated node
    first when there is one (mode b's K=0), the rest at random."""
    touched = {v for e in edges for v in e}
    isolated = [v for v in range(n) if v not in touched][:1]
    rng = random.Random(zlib.crc32(name.encode()))
    return isolated + rng.sample(sorted(touched), 10 - len(isolated))


def pick_queries(name, n, comms, query1):
    """The queries as (k, nodes in file order), k 0 when none asked: the
    one-node queries of query1 first, then per size sets drawn inside
    communities and at random, each without and with k, then "k=K" alone."""
    rng = random.Random(zlib.crc32(name.encode()))
    queries = [(0, [v]) for v in query1]
    # A node in no community at any k, when there is one.
    isolated = sorted(set(range(n)).difference(*comms[2]))[:1]
    queries += [(k, isolated) for k in (0, 2) if isolated]
    for size in SIZES:
        wide = sorted(k for k in comms if any(len(c) >= size for c in comms[k]))
        # The largest k holding a community of this size, the smallest, and one between.
        for k in sorted({wide[-1], wide[0], rng.choice(wide)} if wide else []):
            community = rng.choice(sorted(sorted(c) for c in comms[k] if len(c) >= size))
            nodes = rng.sample(community, size)
            queries += [(0, nodes), (k, nodes), (rng.randint(2, k), nodes), (k + 1, nodes)]
        for _ in range(2 if size <= n else 0):
            nodes = rng.sample(range(n), size)
            queries += [(0, nodes), (2, nodes), (3, nodes)]
    queries += [(k, []) for k in range(2, max(comms) + 2)]
    return queries


def expected_answers(name, n, edges, query1):
    """The queries and networkx's answers: per k the digests of its
    communities; per query asked with k the digests of the communities that
    hold it, per query without k the largest k with such a community (0 when
    none) and their digests."""
    comms = networkx_communities(n, edges)
    queries = pick_queries(name, n, comms, query1)
    answers = []
    for k, nodes in queries:
        want = set(nodes)
        if k:
            answers.append(sorted(stored_answers.digest(c) for c in comms.get(k, []) if want <= c))
            continue
        top, holding = 0, []
        for t in sorted(comms):
            found = [c for c in comms[t] if want <= c]
            if found:
                top, holding = t, found
        answers.append([top, sorted(stored_answers.digest(c) for c in holding)])
    return {"query1": query1, "queries": [[k, nodes] for k, nodes in queries],
            "answers": answers,
            "communities": {str(k): sorted(stored_answers.digest(c) for c in comms[k])
                            for k in comms}}


def run(args):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: status {done.returncode}: {done.stderr.decode()}")
    return done.stdout.decode()


def parse_q(text, count):
    """{query number: [(k, ids)]} from mode q's standard output, or a problem
    (str) when a line is malformed or queries 1..count are not answered in
    order, each by community lines or by one line of none."""
    if text and not text.endswith("\n"):
        return "the output does not end with a line end"
    found = {}
    for line in text.split("\n")[:-1]:
        fields = line.split("\t")
        if len(fields) != 4 or not all(re.fullmatch(r"\d+", f) for f in fields[:3]):
            return f"malformed line {line[:80]!r}"
        q, k, size = map(int, fields[:3])
        ids = [int(x) for x in fields[3].split(" ")] if fields[3] else []
        if (fields[3] != " ".join(map(str, ids)) or ids != sorted(set(ids))
                or size != len(ids) or k == 1 or (k == 0) != (size == 0)):
            return f"malformed line {line[:80]!r}"
        if q not in found:
            if q != len(found) + 1:
                return f"query {q} answered after query {len(found)}"
            found[q] = []
        elif k == 0 or found[q][-1][0] == 0:
            return f"query {q}: a line of none beside other lines"
        found[q].append((k, ids))
    if len(found) != count:
        return f"{len(found)} queries answered of {count}"
    return {q: [c for c in lines if c[0]] for q, lines in found.items()}


def check_query(k, nodes, got, want, comms):
    """The problems of one query's answer `got` [(k, ids)] against networkx's
    `want` and the digests `comms` {k: set} of all its communities."""
    query = set(nodes)
    if k:
        if any(kk != k for kk, _ in got):
            return [f"asked k={k}, answered k {sorted({kk for kk, _ in got})}"]
        order = [tuple(ids) for _, ids in got]
        if order != sorted(set(order)):
            return ["communities not in ascending smallest node"]
        if sorted(stored_answers.digest(ids) for _, ids in got) != want:
            return [f"{len(got)} communities, networkx has {len(want)} holding the query"
                    + ("" if len(got) != len(want) else " (other node sets)")]
        return []
    top, holding = want
    order = [(-kk, tuple(ids)) for kk, ids in got]
    if order != sorted(set(order)):
        return ["communities not in descending k, then ascending smallest node"]
    for kk, ids in got:
        if not query <= set(ids):
            return [f"the k={kk} community of {len(ids)} nodes lacks query nodes"]
        if stored_answers.digest(ids) not in comms.get(kk, set()):
            return [f"the k={kk} community of {len(ids)} nodes is not one of networkx's"]
    largest = max((kk for kk, _ in got), default=0)
    at_top = sorted(stored_answers.digest(ids) for kk, ids in got if kk == largest)
    if largest != top or (top and at_top != holding):
        return [f"largest k {largest} with {len(at_top)} communities, networkx: {top} with "
                f"{len(holding)}" + ("" if (largest, len(at_top)) != (top, len(holding))
                                      else " (other node sets)")]
    return []


def check_mode_b(name, data, tandor, query1, found):
    """Mode b's answers for the nodes of query1.txt against mode q's (`found`)."""
    lines = re.findall(r"K=(-?\d+),Number of Communities=(\d+)", run([tandor, data, "b"]))
    if len(lines) != len(query1):
        return [f"{name}: mode b: {len(lines)} answer lines for {len(query1)} queries"]
    failures = []
    for j, (v, (t, count)) in enumerate(zip(query1, lines), start=1):
        t, count = int(t), int(count)
        text = open(os.path.join(data, f"output_clique_{j}.txt")).read()
        b_nodes = sorted(int(x) for x in text.split()[1:])
        got = found.get(j, [])
        largest = max((kk for kk, _ in got), default=0)
        at_top = [ids for kk, ids in got if kk == largest]
        if t == 0:
            ok = not got
        else:
            ok = largest == t + 1 and len(at_top) == count and b_nodes in at_top
        if not ok:
            failures.append(f"{name} node {v}: mode b K={t} count={count} community of "
                            f"{len(b_nodes)} nodes; mode q largest k {largest} with "
                            f"{len(at_top)} communities of sizes {[len(c) for c in at_top]}")
    return failures


def check(name, n, edges, expected, tandor, scratch):
    data = os.path.join(scratch, name) + "/"
    write_tandor_dir(n, edges, data)
    query1 = expected["query1"]
    with open(os.path.join(data, "query1.txt"), "w") as f:
        f.writelines(f"{v}\n" for v in query1)
    queries = expected["queries"]
    qfile = os.path.join(scratch, name + ".q")
    with open(qfile, "w") as f:
        # A comment and a blank line: query numbers count query lines only.
        f.write("# the queries of the oracle\n\n")
        f.writelines((f"k={k} " if k else "") + " ".join(map(str, nodes)) + "\n"
                     for k, nodes in queries)
    try:
        run([tandor, data, "t"])
        found = parse_q(run([tandor, data, "q", qfile]), len(queries))
        if isinstance(found, str):
            return [f"{name}: {found}"]
        from_query1 = parse_q(run([tandor, data, "q", os.path.join(data, "query1.txt")]),
                              len(query1))
        if isinstance(from_query1, str):
            return [f"{name} query1.txt: {from_query1}"]
        failures = check_mode_b(name, data, tandor, query1, from_query1)
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        return [f"{name}: {e}"]
    comms = {int(k): set(d) for k, d in expected["communities"].items()}
    for q, ((k, nodes), want) in enumerate(zip(queries, expected["answers"]), start=1):
        for problem in check_query(k, nodes, found.get(q, []), want, comms):
            failures.append(f"{name} query {q} ({'k=%d, ' % k if k else ''}{len(nodes)} nodes): "
                            f"{problem}")
    return failures


def bundled_graphs(golden, data):
    """(name, n, edges, query1) of the golden tandor directories, then of the
    networks of tests/data, whose ten one-node queries are drawn at random."""
    for net in sorted(os.listdir(golden)):
        folder = os.path.join(golden, net, "tandor")
        if os.path.isdir(folder):
            query1 = [int(x) for x in open(os.path.join(folder, "query1.txt")).read().split()]
            yield (net, *simple_graph(*read_tandor_dir(folder)), query1[:10])
    for net in DATA_NETWORKS:
        n, edges = simple_graph(*read_tandor_dir(os.path.join(data, net)))
        yield net, n, edges, draw_query1(net, n, edges)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tandor")
    ap.add_argument("--golden", default=os.path.join(HERE, "..", "golden"), help="tests/golden")
    ap.add_argument("--data", default=os.path.join(HERE, "..", "data"), help="tests/data")
    ap.add_argument("--shared-data", default=os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "data")))
    mode = ap.add_mutually_exclusive_group(required=True)
    for flag in ("--stored", "--shared", "--write", "--check-stored"):
        mode.add_argument(flag, action="store_true")
    args = ap.parse_args()

    if args.write or args.check_stored:
        answers = {net: expected_answers(net, n, edges, query1)
                   for net, n, edges, query1 in bundled_graphs(args.golden, args.data)}
        return stored_answers.write_or_check(STORED, answers, args.check_stored)
    if not args.tandor:
        ap.error("--tandor is needed to check mode q")

    graphs = []
    if args.stored:
        stored = stored_answers.load(STORED)
        for net, n, edges, _ in bundled_graphs(args.golden, args.data):
            graphs.append((net, n, edges, lambda net=net: stored[net]))
    elif os.path.isdir(args.shared_data):
        for net in SHARED_NETWORKS:
            path = os.path.join(args.shared_data, net, "graph.txt")
            if os.path.exists(path):
                n, edges = simple_graph(*read_edge_list(path))
                query1 = draw_query1(net, n, edges)
                graphs.append((net, n, edges, lambda net=net, n=n, edges=edges, q=query1:
                               expected_answers(net, n, edges, q)))
    else:
        print(f"{args.shared_data} is absent: skipped")
        return SKIPPED

    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, n, edges, expected in graphs:
            answers = expected()
            failures += check(name, n, edges, answers, os.path.abspath(args.tandor), scratch)
            print(f"{name}: {len(answers['queries'])} queries checked")
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
