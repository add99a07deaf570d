#!/usr/bin/env python3
"""What reading a compressed graph.txt costs: graphprep graph-cp on the plain
file and on its gzip, bzip2, xz and zstd forms, beside networkx's
read_edgelist on the plain file and on the gzip file (which networkx opens
through Python's gzip module), on one R-MAT graph.

    bench/graphprep_compressed.py [--scale 18] [--edge-factor 16] [--seed 1] [--rounds 3]
                                  [--no-networkx]

Builds what is missing (the suite in build-bench/suite, the generator with
bench/build_gen.sh), writes the R-MAT graph as
build-bench/graphprep-compressed-rmat<scale>/plain/graph.txt and its
compressed forms (gzip -6, bzip2 -9, xz -6, zstd -3, by the gzip, bzip2, xz
and zstd commands) beside it, then runs, round by round and side by side,
every command as a whole process. Reports the median wall time of each and
its ratio to the plain file's; checks that every form wrote the same
graph.meta and graph.e as the plain file.
"""
import argparse
import filecmp
import os
import statistics
import subprocess
import sys
import time

from graphprep_bench import OUT, graphprep_and_generator

# name, compressing command (reads standard input, writes standard output)
FORMATS = [("gzip", ["gzip", "-6", "-c"]), ("bzip2", ["bzip2", "-9", "-c"]),
           ("xz", ["xz", "-6", "-c", "-T1"]), ("zstd", ["zstd", "-3", "-q", "-c"])]

NETWORKX = ("import sys, networkx as nx; "
            "g = nx.read_edgelist(sys.argv[1], nodetype=int); "
            "print(g.number_of_nodes(), g.number_of_edges())")


def timed(cmd):
    """Wall seconds of one whole process."""
    start = time.monotonic()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.monotonic() - start
    if r.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed: {r.stderr.decode(errors='replace')}")
    return wall


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scale", type=int, default=18)
    ap.add_argument("--edge-factor", type=int, default=16)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--no-networkx", action="store_true")
    args = ap.parse_args()

    graphprep, gen = graphprep_and_generator()
    base = os.path.join(OUT, f"graphprep-compressed-rmat{args.scale}")
    plain = os.path.join(base, "plain") + "/"
    if not os.path.exists(plain + "graph.txt"):
        os.makedirs(plain, exist_ok=True)
        subprocess.run([gen, "rmat", str(args.scale), str(args.edge_factor), str(args.seed),
                        plain], check=True, stdout=subprocess.DEVNULL)
    dirs = {"plain": plain}
    for name, command in FORMATS:
        d = os.path.join(base, name) + "/"
        dirs[name] = d
        if not os.path.exists(d + "graph.txt"):
            os.makedirs(d, exist_ok=True)
            with open(plain + "graph.txt", "rb") as src, open(d + "graph.txt.part", "wb") as dst:
                subprocess.run(command, stdin=src, stdout=dst, check=True)
            os.replace(d + "graph.txt.part", d + "graph.txt")
    gz = os.path.join(base, "graph.txt.gz")  # networkx decompresses by the name's suffix
    if not os.path.exists(gz):
        os.link(dirs["gzip"] + "graph.txt", gz)

    runs = [(f"graphprep graph-cp, {name}", [graphprep, "graph-cp", d]) for name, d in dirs.items()]
    if not args.no_networkx:
        runs += [("networkx read_edgelist, plain", [sys.executable, "-c", NETWORKX,
                                                    plain + "graph.txt"]),
                 ("networkx read_edgelist, gzip", [sys.executable, "-c", NETWORKX, gz])]
    times = {label: [] for label, _ in runs}
    for r in range(args.rounds):
        for label, cmd in runs:
            times[label].append(timed(cmd))
        print(f"round {r + 1}: " + ", ".join(f"{label} {t[-1]:.2f} s" for label, t in
                                               times.items()), flush=True)
    for name, d in dirs.items():
        for f in ("graph.meta", "graph.e"):
            if not filecmp.cmp(plain + f, d + f, shallow=False):
                sys.exit(f"{name}: {f} differs from the plain file's")

    size = os.path.getsize(plain + "graph.txt")
    print(f"graph: R-MAT scale {args.scale}, edge factor {args.edge_factor}, seed {args.seed}: "
          f"{size} bytes of text; every form wrote the plain file's graph.meta and graph.e")
    print(f"{'command':40} {'file bytes':>12} {'median s':>9} {'vs plain':>9}")
    for label, _ in runs:
        kind = label.rsplit(", ", 1)[1]
        tool = label.rsplit(", ", 1)[0]
        path = gz if (tool.startswith("networkx") and kind == "gzip") else dirs[kind] + "graph.txt"
        m = statistics.median(times[label])
        ref = statistics.median(times[f"{tool}, plain"])
        print(f"{label:40} {os.path.getsize(path):12} {m:9.2f} {m / ref:9.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
