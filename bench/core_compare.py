#!/usr/bin/env python3
"""coresearch against igraph, and k-core query cost against community size.

  bench/core_compare.py [--build build] [--work /tmp/core-bench] [--repeat 3]

1. Index build: `coresearch DIR/ -i` as a whole process next to bench/peers/peer_coreness
   (igraph_read_graph_edgelist + igraph_coreness), also a whole process, alternating, both
   timed by bench/peers/timed_run, on the R-MAT graph of
   scale 20, edge factor 16 (bench/gen, seed 1) and on as-22july06. Prints the median wall
   times, their ratio, the peak resident memory of coresearch and its bytes per distinct
   edge, and checks that both report the same maximum core number.
2. Queries: `coresearch DIR/ -s` on the R-MAT graph with three small components added
   (a K5, a K30, a 1000-node path) and on those components alone: prints each query's
   processor time (from the CSV report) beside its community's edge count, so that the
   same small community can be compared on a graph of 15.7 million edges and of 1500.

Needs the Release build of the suite, bench/build_gen.sh and bench/peers (libigraph-dev,
installed by scripts/install_bench_deps.sh).
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


TIMED_RUN = os.path.join(ROOT, "build-bench", "peers", "timed_run")


def measure(argv, log):
    """Runs argv with stdout to `log` under bench/peers' timed_run; returns (wall seconds,
    peak RSS bytes) of the process alone (a child forked from here would count this
    interpreter's pages in its peak)."""
    report = log + ".timed"
    with open(log, "wb") as out:
        proc = subprocess.run([TIMED_RUN, report, "0"] + argv, stdout=out, stderr=subprocess.PIPE)
    if proc.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed: {proc.stderr.decode()}")
    with open(report) as f:
        wall, kb, _ = f.read().split()
    os.remove(report)
    return float(wall), int(kb) * 1024


def ensure_tools(args):
    gen = os.path.join(ROOT, "build-bench", "gen")
    if not os.path.exists(gen):
        subprocess.run([os.path.join(ROOT, "bench", "build_gen.sh"), gen], check=True)
    peers = os.path.join(ROOT, "build-bench", "peers")
    subprocess.run(["make", "-s", "-C", os.path.join(ROOT, "bench", "peers"), f"OUT={peers}"],
                   check=True)
    core = os.path.join(os.path.abspath(args.build), "coresearch", "coresearch")
    if not os.path.exists(core):
        sys.exit(f"{core} missing: build the suite in Release first")
    return gen, os.path.join(peers, "peer_coreness"), core


def prepare_graphs(args, gen):
    graphs = []
    rmat = os.path.join(args.work, "rmat20") + "/"
    if not os.path.exists(rmat + "graph.txt"):
        os.makedirs(rmat, exist_ok=True)
        subprocess.run([gen, "rmat", "20", "16", "1", rmat], check=True, stdout=subprocess.DEVNULL)
    graphs.append(("rmat20", rmat))
    src = os.path.join(args.shared_data, "as-22july06", "graph.txt")
    if os.path.exists(src):
        d = os.path.join(args.work, "as-22july06") + "/"
        os.makedirs(d, exist_ok=True)
        shutil.copyfile(src, d + "graph.txt")
        graphs.append(("as-22july06", d))
    else:
        print(f"note: {src} absent, as-22july06 skipped")
    return graphs


def index_build(args, peer, core, graphs):
    print("== coresearch DIR/ -i against igraph (read_graph_edgelist + coreness), "
          f"median of {args.repeat}, alternating")
    print(f"{'graph':<12} {'edges':>10} {'igraph s':>9} {'ours s':>8} {'ratio':>6} "
          f"{'ours RSS MB':>11} {'B/edge':>7}")
    for name, d in graphs:
        peer_walls, our_walls, rss = [], [], []
        for _ in range(args.repeat):
            w, _ = measure([peer, d + "graph.txt"], os.path.join(args.work, "peer.log"))
            peer_walls.append(w)
            if os.path.exists(d + "core_index.txt"):
                os.remove(d + "core_index.txt")
            w, r = measure([core, d, "-i"], os.path.join(args.work, "ours.log"))
            our_walls.append(w)
            rss.append(r)
        peer_out = open(os.path.join(args.work, "peer.log")).read()
        ours_out = open(os.path.join(args.work, "ours.log")).read()
        edges = int(re.search(r"^edges (\d+)", peer_out, re.M).group(1))
        peer_core = int(re.search(r"^max_core (\d+)", peer_out, re.M).group(1))
        our_core = int(re.search(r"maxcore=(\d+)", ours_out).group(1))
        if peer_core != our_core:
            sys.exit(f"{name}: max core {our_core}, igraph says {peer_core}")
        pw, ow, r = statistics.median(peer_walls), statistics.median(our_walls), max(rss)
        print(f"{name:<12} {edges:>10} {pw:>9.3f} {ow:>8.3f} {ow / pw:>6.3f} "
              f"{r / 2**20:>11.1f} {r / edges:>7.1f}")


def small_components(first):
    """Edge lines of a K5, a 1000-node path and a K30 on ids from `first`, and one query each."""
    lines, queries = [], []
    base = first
    for size, k in ((5, 4), (30, 29)):
        lines += [f"{base + i} {base + j}\n" for i in range(size) for j in range(i + 1, size)]
        queries.append((base, k))
        base += size
    lines += [f"{base + i} {base + i + 1}\n" for i in range(999)]
    queries.append((base + 500, 1))
    return lines, queries


def run_queries(core, d, queries, log):
    """Runs -s on d with `queries`; returns [(node, k, community edges, ms)] and the wall time."""
    for f in ("core_querynodes.txt", "core_query_index.csv", "core_index.txt"):
        if os.path.exists(d + f):
            os.remove(d + f)
    shutil.rmtree(d + "corecom", ignore_errors=True)
    measure([core, d, "-i"], log)
    with open(d + "core_querynodes.txt", "w") as f:
        f.writelines(f"{q} {k}\n" for q, k in queries)
    wall, _ = measure([core, d, "-s"], log)
    rows = open(d + "core_query_index.csv").read().splitlines()[1:]
    seen, out = {}, []
    for (q, k), row in zip(queries, rows):
        listing = open(f"{d}corecom/{q}.txt").read().split("-1\n")
        i = seen.get(q, 0)
        seen[q] = i + 1
        out.append((q, k, listing[i].count("\n"), float(row.split(",")[3])))
    return out, wall


def query_scaling(args, core, graphs):
    name, big = graphs[0]
    print(f"== coresearch DIR/ -s: processor time of each query against its community size, on "
          f"{name} with three small components added, and on those components alone")
    first = 1 << 20  # above every R-MAT id
    extra, small_queries = small_components(first)
    plus = os.path.join(args.work, name + "-plus") + "/"
    alone = os.path.join(args.work, "small-only") + "/"
    for d, with_big in ((plus, True), (alone, False)):
        os.makedirs(d, exist_ok=True)
        with open(d + "graph.txt", "wb") as out:
            if with_big:
                with open(big + "graph.txt", "rb") as src:
                    shutil.copyfileobj(src, out, 1 << 24)
            out.write("".join(extra).encode())

    cores = {}
    if not os.path.exists(big + "core_index.txt"):
        measure([core, big, "-i"], os.path.join(args.work, "ours.log"))
    for line in open(big + "core_index.txt"):
        v, c = line.split()
        cores[int(v)] = int(c)
    maxcore = max(cores.values())
    rng = random.Random(7)
    ids = list(cores)
    big_queries = [(rng.choice([v for v, c in cores.items() if c == maxcore]), maxcore)]
    for k in (maxcore // 2, 16, 1):
        big_queries.append((rng.choice([v for v in rng.sample(ids, 2000) if cores[v] >= k]), k))

    print(f"{'graph':<14} {'node':>8} {'k':>4} {'community edges':>15} {'ms':>10} {'ns/edge':>8}")
    for label, d, queries in ((name + "-plus", plus, small_queries + big_queries),
                              ("small-only", alone, small_queries)):
        results, wall = run_queries(core, d, queries, os.path.join(args.work, "ours.log"))
        for q, k, edges, ms in results:
            per = f"{ms * 1e6 / edges:8.1f}" if edges else f"{'-':>8}"
            print(f"{label:<14} {q:>8} {k:>4} {edges:>15} {ms:>10.3f} {per}")
        print(f"{label:<14} (whole -s run, loading and writing included: {wall:.2f} s wall)")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--work", default="/tmp/core-bench")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--skip-index", action="store_true", help="run the query part only")
    ap.add_argument("--shared-data", default=os.path.normpath(os.path.join(ROOT, "..", "shared", "data")))
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    gen, peer, core = ensure_tools(args)
    graphs = prepare_graphs(args, gen)
    if not args.skip_index:
        index_build(args, peer, core, graphs)
    query_scaling(args, core, graphs)


if __name__ == "__main__":
    main()
