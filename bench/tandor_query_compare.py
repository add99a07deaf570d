#!/usr/bin/env python3
"""Per-query times of tandor's modes o, i and b2 on astro-ph and the planted-clique graph.

    bench/tandor_query_compare.py [--tandor BIN] [--b2 BIN] [--runs N] [--data DIR]

Prepares DIR/astro-ph/ (from ../shared/data/astro-ph/graph.txt, or --astro-ph FILE) and
DIR/planted/ (`gen planted 200000 20000 8 1`) with bench-infra's generator `gen`
(built by bench/build_gen.sh when missing), builds each index once with mode t,
then runs every mode N times and prints the mean over the runs of the per-query
mean each run reports ("avg" of o and b2, "average processing time" of i), in
microseconds, with the ratios to mode o. --b2 names another tandor binary for
mode b2 (default: the same one); a mode that fails is shown as "-".
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PATTERNS = {
    "o": re.compile(rb"^avg: (-?\d+), var is : -?\d+ $", re.M),
    "i": re.compile(rb"^average processing time/query = ([0-9.]+) microseconds$", re.M),
    "b2": re.compile(rb"^avg: (-?\d+), var: -?\d+$", re.M),
}


def run(cmd):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def prepare(gen, tandor, data, astro_ph):
    graphs = {}
    astro = os.path.join(data, "astro-ph") + "/"
    if not os.path.exists(astro + "graph.meta"):
        os.makedirs(astro, exist_ok=True)
        shutil.copyfile(astro_ph, astro + "graph.txt")
        subprocess.run([gen, "tandor", astro], check=True)
    graphs["astro-ph"] = astro
    planted = os.path.join(data, "planted") + "/"
    if not os.path.exists(planted + "graph.meta"):
        subprocess.run([gen, "planted", "200000", "20000", "8", "1", planted, "--tandor"],
                       check=True)
    graphs["planted"] = planted
    for name, d in graphs.items():
        if not os.path.exists(d + "index.bin"):
            print(f"building the index of {name} (mode t)", file=sys.stderr)
            r = run([tandor, d, "t"])
            if r.returncode != 0:
                sys.exit(f"mode t failed on {d}: {r.stderr.decode(errors='replace')}")
    return graphs


def per_query_mean(binary, d, mode, runs):
    values = []
    for _ in range(runs):
        r = run([binary, d, mode])
        m = PATTERNS[mode].search(r.stdout)
        if r.returncode != 0 or not m:
            return None
        values.append(float(m.group(1)))
    return sum(values) / len(values)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tandor", default=os.path.join(ROOT, "build", "tandor", "tandor"))
    ap.add_argument("--b2", help="tandor binary for mode b2 (default: --tandor)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--data", default=os.path.join(ROOT, "build-bench", "data"))
    ap.add_argument("--astro-ph",
                    default=os.path.join(ROOT, "..", "shared", "data", "astro-ph", "graph.txt"))
    args = ap.parse_args()
    gen = os.path.join(ROOT, "build-bench", "gen")
    if not os.path.exists(gen):
        subprocess.run([os.path.join(ROOT, "bench", "build_gen.sh"), gen], check=True)
    graphs = prepare(gen, args.tandor, args.data, args.astro_ph)

    fmt = lambda v: "-" if v is None else f"{v:.3f}"
    ratio = lambda a, b: "-" if a is None or not b else f"{a / b:.1f}"
    print(f"per-query mean over {args.runs} runs, microseconds")
    print(f"{'graph':10} {'o':>10} {'i':>10} {'b2':>10} {'i/o':>8} {'b2/o':>8}")
    for name, d in graphs.items():
        o = per_query_mean(args.tandor, d, "o", args.runs)
        i = per_query_mean(args.tandor, d, "i", args.runs)
        b2 = per_query_mean(args.b2 or args.tandor, d, "b2", args.runs)
        print(f"{name:10} {fmt(o):>10} {fmt(i):>10} {fmt(b2):>10} {ratio(i, o):>8} "
              f"{ratio(b2, o):>8}")


if __name__ == "__main__":
    main()
