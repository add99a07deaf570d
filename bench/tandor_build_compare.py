#!/usr/bin/env python3
"""Side-by-side figures of tandor's index build on real and generated graphs.

For every data directory given (graph.txt, graph.meta and graph.e, as
`gen ... --tandor` or `gen tandor DIR` leave them), in one run:
  - igraph's igraph_maximal_cliques (bench/peers/peer_cliques, cliques stored)
    against our enumeration on the loaded graph (tandor_build_bench Enumerate):
    both exclude reading, the ratio is ours / igraph's;
  - reading graph.e: our reader against a plain fscanf("%d %d") loop;
  - `tandor DIR t` under /usr/bin/time: its phase lines and peak resident memory.

Usage (after building the suite with -DSUITE_BENCH=ON into build-bench-suite/,
the peers with `make -C bench/peers` and the generator with bench/build_gen.sh):
  bench/tandor_build_compare.py DIR...
Runs one graph at a time; the directories are written to (index files).
"""
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "build-bench-suite", "bench", "tandor_build_bench")
TANDOR = os.path.join(ROOT, "build-bench-suite", "tandor", "tandor")
PEER = os.path.join(ROOT, "build-bench", "peers", "peer_cliques")


def kernels(d):
    env = dict(os.environ, TANDOR_BENCH_DIR=d)
    r = subprocess.run([BENCH, "--benchmark_format=json",
                        "--benchmark_filter=^(Enumerate|ReadGraphFile|FscanfLoop)/"],
                       env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    out = r.stdout.decode()
    data = json.loads(out[out.index("{"):])
    return {b["name"].split("/")[0]: b["real_time"] / 1000.0 for b in data["benchmarks"]}


def peer(d):
    r = subprocess.run([PEER, d + "graph.txt"], stdout=subprocess.PIPE, check=True)
    kv = dict(line.split() for line in r.stdout.decode().splitlines())
    return float(kv["task_s"]), int(kv["cliques"])


def mode_t(d):
    r = subprocess.run(["/usr/bin/time", "-f", "PEAK %M", TANDOR, d, "t"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    out, err = r.stdout.decode(), r.stderr.decode()
    times = [int(x) / 1e6 for x in re.findall(r"time, (\d+) us", out)]
    peak = int(re.search(r"PEAK (\d+)", err).group(1)) / 1024.0
    cliques = int(re.search(r"clique size: (\d+)", err).group(1))
    # cag, Kruskal, tree, whole build, print
    return {"cliques": cliques, "density": times[0], "kruskal": times[1], "tree": times[2],
            "total": times[3], "peak_mb": peak}


def main():
    rows = []
    for d in sys.argv[1:]:
        d = d if d.endswith("/") else d + "/"
        k = kernels(d)
        igraph_s, igraph_cliques = peer(d)
        t = mode_t(d)
        if igraph_cliques != t["cliques"]:
            print("%s: igraph lists %d cliques, tandor %d" % (d, igraph_cliques, t["cliques"]))
        rows.append((d, k, igraph_s, t))
        print("%s\n  enumeration %.2f s, igraph %.2f s, ratio %.2f\n"
              "  graph.e read %.3f s, fscanf loop %.3f s, speed-up %.1fx\n"
              "  mode t %.2f s (density graph %.2f s, Kruskal %.2f s, tree and files %.2f s, "
              "cliques and the rest %.2f s), peak %.0f MB, %d cliques"
              % (d, k["Enumerate"], igraph_s, k["Enumerate"] / igraph_s, k["ReadGraphFile"],
                 k["FscanfLoop"], k["FscanfLoop"] / k["ReadGraphFile"], t["total"], t["density"],
                 t["kruskal"], t["tree"], t["total"] - t["density"] - t["kruskal"] - t["tree"],
                 t["peak_mb"], t["cliques"]), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
