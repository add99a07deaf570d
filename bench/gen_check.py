#!/usr/bin/env python3
"""Self-check of bench/gen: builds it, generates small graphs of every kind twice and checks
that the output is deterministic, sorted, deduplicated and without self loops, and that the
tandor files agree with graph.txt.

Usage: bench/gen_check.py [GEN]   (GEN defaults to build-bench/gen, built when missing)
Prints "N passed, N failed" and exits non-zero on a failure.
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

CASES = [
    ("rmat", ["rmat", "12", "16", "7"]),
    ("pa", ["pa", "3000", "5", "7"]),
    ("planted", ["planted", "5000", "300", "6", "7"]),
    ("email", ["email", "3000", "200", "7"]),
]


def read_edges(path):
    with open(path) as f:
        return [tuple(int(x) for x in line.split()) for line in f]


def check_dir(d):
    """Returns a list of problems found in the files of one generated directory."""
    problems = []
    edges = read_edges(os.path.join(d, "graph.txt"))
    if any(len(e) != 2 for e in edges):
        return ["a line without exactly two ids"]
    if any(u == v for u, v in edges):
        problems.append("self loop")
    if any(u > v for u, v in edges):
        problems.append("edge with u > v")
    if any(a >= b for a, b in zip(edges, edges[1:])):
        problems.append("edges not strictly ascending (repeat or unsorted)")
    n = max((v for _, v in edges), default=-1) + 1
    with open(os.path.join(d, "graph.meta")) as f:
        meta = f.read()
    if meta != "%d %d\n" % (n, len(edges)):
        problems.append("graph.meta %r, expected n %d m %d" % (meta, n, len(edges)))
    with open(os.path.join(d, "graph.e")) as f, open(os.path.join(d, "graph.txt")) as g:
        if f.read() != g.read():
            problems.append("graph.e differs from graph.txt")
    degree = [0] * n
    for u, v in edges:
        degree[u] += 1
        degree[v] += 1
    with open(os.path.join(d, "query1.txt")) as f:
        queries = [int(x) for x in f.read().split()]
    if len(queries) != 10 or len(set(queries)) != 10:
        problems.append("query1.txt does not hold ten distinct ids")
    if any(not 0 <= q < n or degree[q] < 4 for q in queries):
        problems.append("query node of degree below 4")
    return problems


def main():
    gen = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-bench", "gen")
    if not os.path.exists(gen):
        subprocess.run([os.path.join(ROOT, "bench", "build_gen.sh"), gen], check=True)
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, args in CASES:
            dirs = [os.path.join(tmp, name + str(i)) for i in (1, 2)]
            for d in dirs:
                subprocess.run([gen] + args + [d, "--tandor"], check=True,
                               stderr=subprocess.DEVNULL)
            problems = check_dir(dirs[0])
            with open(os.path.join(dirs[0], "graph.txt"), "rb") as a, \
                    open(os.path.join(dirs[1], "graph.txt"), "rb") as b:
                if a.read() != b.read():
                    problems.append("two runs with the same seed differ")
            # The converter must reproduce the generator's own tandor files.
            conv = os.path.join(tmp, name + "_conv")
            os.makedirs(conv)
            os.link(os.path.join(dirs[0], "graph.txt"), os.path.join(conv, "graph.txt"))
            subprocess.run([gen, "tandor", conv, args[-1]], check=True, stderr=subprocess.DEVNULL)
            for f in ("graph.meta", "graph.e", "query1.txt"):
                with open(os.path.join(conv, f)) as a, open(os.path.join(dirs[0], f)) as b:
                    if a.read() != b.read():
                        problems.append("gen tandor wrote a different " + f)
            if problems:
                failed += 1
                print("FAIL %s: %s" % (name, "; ".join(problems)))
            else:
                passed += 1
                print("ok   %s" % name)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
