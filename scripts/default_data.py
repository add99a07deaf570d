#!/usr/bin/env python3
"""Writes the data directories of the runs without arguments.

    default_data.py --graphprep BIN --sample GRAPH_TXT --share SHARE

  SHARE/tandor/     graph.meta, graph.e and query1.txt of the sample, as
                    `graphprep graph-cp` and `graphprep query-cp DIR/ 10` write them
  SHARE/graphprep/  the sample's graph.txt and the node-set files
                    output_ecc_1.txt ... output_ecc_100.txt (each the first 50
                    ids of the two-step neighbourhood of a random seed node)

The build runs it into <build>/share/communitysearch and `make install`
copies the result to PREFIX/share/communitysearch, where the programs look
for it (beside their bin/ folder).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

from demo import adjacency, load_edges  # the demo's reader of the same sample

NODE_SETS = 100
NODE_SET_SIZE = 50


def write_node_sets(directory, adj, rng):
    seeds = sorted(adj)
    for i in range(1, NODE_SETS + 1):
        seed = rng.choice(seeds)
        ball = {seed} | adj[seed]
        for w in adj[seed]:
            ball |= adj[w]
        ball = sorted(ball)[:NODE_SET_SIZE]
        with open(os.path.join(directory, f"output_ecc_{i}.txt"), "w") as f:
            f.write(f"{len(ball)}\n" + " ".join(map(str, ball)) + "\n")


def write_tandor_files(directory, graphprep, sample):
    with tempfile.TemporaryDirectory() as scratch:
        d = scratch + "/"
        shutil.copy(sample, d + "graph.txt")
        for args in (["graph-cp", d], ["query-cp", d, "10"]):
            r = subprocess.run([graphprep] + args, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
            if r.returncode != 0:
                sys.exit(f"default_data: graphprep {args[0]} failed: {r.stderr}")
        for name in ("graph.meta", "graph.e", "query1.txt"):
            shutil.copy(d + name, os.path.join(directory, name))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--graphprep", required=True)
    ap.add_argument("--sample", required=True)
    ap.add_argument("--share", required=True)
    args = ap.parse_args()
    tandor_dir = os.path.join(args.share, "tandor")
    graphprep_dir = os.path.join(args.share, "graphprep")
    os.makedirs(tandor_dir, exist_ok=True)
    os.makedirs(graphprep_dir, exist_ok=True)
    write_tandor_files(tandor_dir, args.graphprep, args.sample)
    shutil.copy(args.sample, os.path.join(graphprep_dir, "graph.txt"))
    write_node_sets(graphprep_dir, adjacency(load_edges(args.sample)), random.Random(7))


if __name__ == "__main__":
    main()
