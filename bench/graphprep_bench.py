#!/usr/bin/env python3
"""graphprep graph-cp against an igraph read-and-write peer on an R-MAT graph.

    bench/graphprep_bench.py [--scale 20] [--edge-factor 16] [--seed 1] [--rounds 3]

Builds what is missing (the suite in build-bench/suite, the generator and the
igraph peers with bench/build_gen.sh and bench/peers/Makefile), writes the
R-MAT graph as build-bench/graphprep-rmat<scale>/graph.txt, then runs, round
by round and side by side, `graphprep DIR/ graph-cp` and `peer_readwrite`
(igraph_read_graph_edgelist + igraph_write_graph_edgelist) on the same file.
Reports the median wall time of each whole process, their ratio, and the
peak resident memory of graphprep per accepted line. Targets: ratio at most
0.5, at most 40 bytes per line. Needs scripts/install_bench_deps.sh.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "build-bench")


def graphprep_and_generator():
    """Builds what is missing of graphprep (build-bench/suite) and the generator; returns
    their paths."""
    suite = os.path.join(OUT, "suite")
    graphprep = os.path.join(suite, "graphprep", "graphprep")
    if not os.path.exists(graphprep):
        subprocess.run(["cmake", "-S", ROOT, "-B", suite, "-DCMAKE_BUILD_TYPE=Release",
                        "-DSUITE_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", suite, "-j", "4", "--target", "graphprep"], check=True,
                   stdout=subprocess.DEVNULL)
    gen = os.path.join(OUT, "gen")
    if not os.path.exists(gen):
        subprocess.run([os.path.join(ROOT, "bench", "build_gen.sh"), gen], check=True)
    return graphprep, gen


def ensure_tools():
    graphprep, gen = graphprep_and_generator()
    subprocess.run(["make", "-s", "-C", os.path.join(ROOT, "bench", "peers"),
                    f"OUT={os.path.join(OUT, 'peers')}"], check=True)
    return graphprep, gen, os.path.join(OUT, "peers", "peer_readwrite")


def timed(cmd):
    """Wall seconds and peak resident memory in bytes of one process run."""
    start = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    err = p.stderr.read().decode()
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(cmd)} failed: {err}")
    return wall, usage.ru_maxrss * 1024


def count_lines(path):
    lines = 0
    with open(path, "rb") as f:
        while chunk := f.read(1 << 24):
            lines += chunk.count(b"\n")
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scale", type=int, default=20)
    ap.add_argument("--edge-factor", type=int, default=16)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()

    graphprep, gen, peer = ensure_tools()
    data = os.path.join(OUT, f"graphprep-rmat{args.scale}") + "/"
    graph = data + "graph.txt"
    if not os.path.exists(graph):
        os.makedirs(data, exist_ok=True)
        subprocess.run([gen, "rmat", str(args.scale), str(args.edge_factor), str(args.seed), data],
                       check=True)
    # The generator writes one "u v" line per distinct edge, so every line is accepted.
    lines = count_lines(graph)

    ours, theirs, rss = [], [], []
    for r in range(args.rounds):
        wall, peak = timed([graphprep, "graph-cp", data])
        ours.append(wall)
        rss.append(peak)
        wall, _ = timed([peer, graph, data + "igraph_out.txt"])
        theirs.append(wall)
        print(f"round {r + 1}: graphprep {ours[-1]:.2f} s, igraph peer {theirs[-1]:.2f} s",
              flush=True)

    a, b = statistics.median(ours), statistics.median(theirs)
    per_line = max(rss) / lines
    print(f"graph: R-MAT scale {args.scale}, edge factor {args.edge_factor}, seed {args.seed}: "
          f"{lines} lines, {os.path.getsize(graph)} bytes")
    print(f"graphprep graph-cp   median {a:.2f} s")
    print(f"igraph read+write    median {b:.2f} s")
    print(f"time ratio           {a / b:.3f} (target <= 0.5) {'ok' if a / b <= 0.5 else 'MISSED'}")
    print(f"graphprep peak RSS   {max(rss) / 2**20:.1f} MiB = {per_line:.1f} bytes/line "
          f"(target <= 40) {'ok' if per_line <= 40 else 'MISSED'}")
    return 0 if a / b <= 0.5 and per_line <= 40 else 1


if __name__ == "__main__":
    sys.exit(main())
