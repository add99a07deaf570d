#!/usr/bin/env python3
"""From a published edge list to a tandor index.

For every golden network, the raw graph.txt as networks are published (a "#"
header, tab-separated columns, CRLF line ends, both orientations, a repeated
edge and a self loop) goes through `graphprep graph-cp` and `graphprep
query-cp DIR/ 10`; then `tandor DIR/ t` must build the index from the files
graphprep wrote, and the four index files must equal the expected ones of
the golden tandor-t run. query1.txt must hold ten nodes of degree four or more.

    pipeline_test.py GRAPHPREP TANDOR
"""
import collections
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden")
INDEX_FILES = ("index.bin", "meta.bin", "mc.bin", "imci.bin")


def run(binary, prog, *args):
    r = subprocess.run([prog, *args], executable=binary, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=300)
    return None if r.returncode == 0 else f"{prog} {' '.join(args)}: status {r.returncode}: " \
        f"{r.stderr.decode(errors='replace')}"


def check(graphprep, tandor, net):
    with tempfile.TemporaryDirectory() as scratch:
        d = scratch + "/"
        shutil.copy(os.path.join(GOLDEN, net, "graphprep", "graph.txt"), d)
        for failure in (run(graphprep, "graphprep", "graph-cp", d),
                        run(graphprep, "graphprep", "query-cp", d, "10"),
                        run(tandor, "tandor", d, "t")):
            if failure:
                return [failure]
        problems = []
        degree = collections.Counter()
        for line in open(d + "graph.e"):
            u, v = line.split()
            degree[u] += 1
            degree[v] += 1
        queries = open(d + "query1.txt").read().split("\n")
        if len(queries) != 11 or queries[10] != "" or any(degree[q] < 4 for q in queries[:10]):
            problems.append(f"query1.txt is not ten nodes of degree four or more: {queries}")
        expected = os.path.join(GOLDEN, net, "expected", "tandor-t")
        for f in INDEX_FILES:
            if open(d + f, "rb").read() != open(os.path.join(expected, f), "rb").read():
                problems.append(f"{f} differs from the golden tandor-t index")
        return problems


def main():
    graphprep, tandor = sys.argv[1], sys.argv[2]
    problems = []
    for net in sorted(os.listdir(GOLDEN)):
        if os.path.isdir(os.path.join(GOLDEN, net, "graphprep")):
            problems += [f"{net}: {p}" for p in check(graphprep, tandor, net)]
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
