#!/usr/bin/env python3
"""The bounded truss decomposition against networkx's k_truss.

For every graph, networkx gives the edge sets E_k = k_truss(G, k) for
k = 2, 3, ... until empty; an edge's trussness is the largest k with the edge
in E_k. truss_contract_check then runs the decomposition for every k and
checks that truss[e] >= k holds exactly on E_k, with the exact values and
removed flags the decomposition promises.

  --stored        the golden networks of tests/golden and seeded random graphs
                  (written with both orientations, repeated edges, self loops
                  and unused ids), against the trussness stored in
                  tests/data/oracle (no networkx needed);
  --shared        every graph of the shared data folder when it exists, against
                  networkx run live; networkx needs about 100 s for astro-ph,
                  so that graph runs as a test of its own (--only);
  --write         recomputes the stored trussness and random graphs with networkx;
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

STORED = "trusssearch_truss"


def read_edge_list(path):
    import networkx as nx
    nums = list(map(int, open(path).read().split()))
    g = nx.Graph()
    for a, b in zip(nums[0::2], nums[1::2]):
        if a != b:
            g.add_edge(a, b)
    return g


def trussness(g):
    """Edge (min, max) -> trussness, from nested k_truss calls."""
    import networkx as nx
    t = {tuple(sorted(e)): 2 for e in g.edges()}
    h, k = g, 3
    while h.number_of_edges() > 0:
        h = nx.k_truss(h, k)
        for e in h.edges():
            t[tuple(sorted(e))] = k
        k += 1
    return t


def reference_text(g):
    return "".join(f"{u} {v} {k}\n" for (u, v), k in trussness(g).items())


def check(tool, graph_path, reference, label, scratch):
    ref_path = os.path.join(scratch, "reference.txt")
    with open(ref_path, "w") as f:
        f.write(reference)
    r = subprocess.run([tool, graph_path, ref_path], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    status = "ok" if r.returncode == 0 else "FAILED"
    print(f"{label}: {r.stdout.strip().splitlines()[-1] if r.stdout else ''} {status}")
    if r.returncode != 0:
        print(r.stdout)
    return r.returncode == 0


def messy_text(g, rng):
    """g's edges in random order and orientation, with noise."""
    edges = list(g.edges())
    rng.shuffle(edges)
    lines = []
    for u, v in edges:
        lines.append((u, v) if rng.random() < 0.5 else (v, u))
        if rng.random() < 0.05:
            lines.append((v, u))
        if rng.random() < 0.02:
            lines.append((u, u))
    return "".join(f"{a} {b}\n" for a, b in lines)


def random_graphs(rng):
    import networkx as nx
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


def golden_paths(golden):
    for net in sorted(os.listdir(golden)):
        path = os.path.join(golden, net, "coretruss", "graph.txt")
        if os.path.exists(path):
            yield f"golden/{net}", path


def stored_answers_of(golden):
    """label -> {"reference": text, and "graph": text for the random graphs}."""
    out = {}
    for label, path in golden_paths(golden):
        out[label] = {"reference": reference_text(read_edge_list(path))}
    rng = random.Random(20240611)
    for name, g in random_graphs(rng):
        text = messy_text(g, rng)
        out[f"random/{name}"] = {"graph": text, "reference": reference_text(g)}
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool")
    ap.add_argument("--golden", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden"),
                    help="tests/golden")
    ap.add_argument("--shared", default=os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data")))
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument("--stored", action="store_true", help="the golden and random graphs")
    mode.add_argument("--only", help="check just this shared graph")
    mode.add_argument("--shared-sweep", action="store_true", help="every shared graph but --skip")
    mode.add_argument("--write", action="store_true")
    mode.add_argument("--check-stored", action="store_true")
    ap.add_argument("--skip", action="append", default=[],
                    help="leave out this shared graph (checked by a run with --only)")
    args = ap.parse_args()

    if args.write or args.check_stored:
        return stored_answers.write_or_check(STORED, stored_answers_of(args.golden),
                                             args.check_stored)
    if not args.tool:
        ap.error("--tool is needed to check the decomposition")
    ok = True
    with tempfile.TemporaryDirectory() as scratch:
        if args.only:
            path = os.path.join(args.shared, args.only, "graph.txt")
            if not os.path.exists(path):
                print(f"{path} absent: skipped")
                return 77
            return 0 if check(args.tool, path, reference_text(read_edge_list(path)),
                              f"shared/{args.only}", scratch) else 1
        if args.shared_sweep:
            if not os.path.isdir(args.shared):
                print(f"{args.shared} absent: shared graphs skipped")
                return 77
            for net in sorted(set(os.listdir(args.shared)) - set(args.skip)):
                path = os.path.join(args.shared, net, "graph.txt")
                if os.path.exists(path):
                    ok &= check(args.tool, path, reference_text(read_edge_list(path)),
                                f"shared/{net}", scratch)
            return 0 if ok else 1
        stored = stored_answers.load(STORED)
        goldens = dict(golden_paths(args.golden))
        for label, entry in stored.items():
            path = goldens.get(label)
            if path is None:
                path = os.path.join(scratch, "graph.txt")
                with open(path, "w") as f:
                    f.write(entry["graph"])
            ok &= check(args.tool, path, entry["reference"], label, scratch)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
