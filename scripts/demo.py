#!/usr/bin/env python3
"""Runs the whole pipeline of the suite on the bundled sample network.

Everything happens in a scratch folder under the build directory (never in the
tracked tree):

  <build>/demo/work/      the data directory of the run: graph.txt, the files
                          graphprep writes, the index, every result and report
  <build>/demo/chart.svg  per-query time by method, logarithmic axis
  <build>/demo/summary.csv  the summary table as CSV

The runs without arguments use the data that the build places in
<build>/share/communitysearch/. The run ends with a summary table on standard
output. `tandor DIR/ o` and `tandor DIR/ b2` print whole microseconds, and
their queries take less than one; with --query-bench (the Google Benchmark
binary bench/tandor_query_bench) the time per query of both comes from that
benchmark over many one-node queries, and the labels say so. Without it, a
time that rounds to 0 is shown as "< 1" (its bar reaches the 1 us mark, the
bound it is known to be below) and has no ratio.

When the tandor built supports mode q (its --help lists it), the summary ends
with the community of one query node as mode q reports it.
"""
import argparse
import collections
import csv
import json
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE_NAME = "astro-ph"
SAMPLE = os.path.join(ROOT, "data", SAMPLE_NAME, "graph.txt")


def load_edges(path):
    edges = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].isdigit() and parts[1].isdigit():
                u, v = int(parts[0]), int(parts[1])
                if u != v:
                    edges.append((min(u, v), max(u, v)))
    return sorted(set(edges))


def adjacency(edges):
    adj = collections.defaultdict(set)
    for u, v in edges:
        adj[u].add(v)
        adj[v].add(u)
    return adj


def core_numbers(adj):
    """Core number of every node, by repeated removal of a minimum-degree node."""
    degree = {v: len(ns) for v, ns in adj.items()}
    core, removed, k = {}, set(), 0
    buckets = collections.defaultdict(set)
    for v, d in degree.items():
        buckets[d].add(v)
    for _ in range(len(degree)):
        d = min(b for b in buckets if buckets[b])
        v = buckets[d].pop()
        k = max(k, d)
        core[v] = k
        removed.add(v)
        for w in adj[v]:
            if w not in removed:
                buckets[degree[w]].discard(w)
                degree[w] -= 1
                buckets[degree[w]].add(w)
    return core


def clique_sizes(mc_path):
    """Size of the largest maximal clique holding each node, from tandor's "mc.bin".

    A clique of s nodes is an s-truss, so a node of score s has a non-empty
    k-truss community for every k up to s.
    """
    data = open(mc_path, "rb").read()
    words = struct.unpack(f"<{len(data) // 4}i", data)
    best, pos = {}, 1
    for _ in range(words[0]):
        size = words[pos]
        for v in words[pos + 1: pos + 1 + size]:
            best[v] = max(best.get(v, 0), size)
        pos += 1 + size
    return best


def pick_queries(score, count, rng):
    """`count` (node, k) pairs with k = the node's score, spread over the range of scores.

    Scores below 3 give trivial communities and are left out; the scores used
    run evenly from the largest down, one random node for each.
    """
    by_score = collections.defaultdict(list)
    for v, sc in score.items():
        if sc >= 3:
            by_score[sc].append(v)
    levels = sorted(by_score, reverse=True)
    if not levels:
        return []
    picks = [levels[round(i * (len(levels) - 1) / max(count - 1, 1))] for i in range(count)]
    return [(rng.choice(sorted(by_score[sc])), sc) for sc in picks]


class Pipeline:
    def __init__(self, build):
        self.bin = {p: os.path.join(build, p, p) for p in
                    ("tandor", "coresearch", "trusssearch", "graphprep")}
        self.demo = os.path.join(build, "demo")
        self.work = os.path.join(self.demo, "work") + "/"
        self.log = os.path.join(self.demo, "log")

    def run(self, prog, *args):
        cmd = [self.bin[prog]] + list(args)
        shown = " ".join([prog] + [a.replace(self.demo, "$DEMO") for a in args])
        print(f"  $ {shown}", flush=True)
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        name = "_".join([prog] + [a for a in args if not a.startswith("/")])
        with open(os.path.join(self.log, name + ".out"), "w") as f:
            f.write(r.stdout)
        with open(os.path.join(self.log, name + ".err"), "w") as f:
            f.write(r.stderr)
        if r.returncode != 0:
            sys.stdout.write(r.stdout[-2000:])
            sys.stderr.write(r.stderr[-2000:])
            sys.exit(f"demo: {shown} failed with status {r.returncode}")
        return r.stdout, r.stderr


def number_after(label, text):
    m = re.search(re.escape(label) + r"\s*(-?[0-9.]+)", text)
    if not m:
        sys.exit(f"demo: no '{label}' line in the program output")
    return float(m.group(1))


def csv_mean_time(path):
    """Mean of the last column over the rows of the last run of a CSV report."""
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("node id"):
                rows = []
            elif line.strip():
                rows.append(float(line.rsplit(",", 1)[1]))
    return sum(rows) / len(rows) if rows else 0.0


CHART_FONT = 13
CHAR_WIDTH = 0.62 * CHART_FONT  # a generous average advance of a sans-serif character


def text_width(text):
    """Width of a chart text in pixels, an upper estimate for the chart's font."""
    return len(text) * CHAR_WIDTH


def write_chart(path, bars):
    """Horizontal bars of per-query time in microseconds on a log10 axis.

    The margins grow with the longest label and the longest value so that every text lies
    inside the chart; every bar is at least 3 pixels wide. A time of 0 (whole microseconds
    that rounded down) is drawn to 1 us, the bound it is below, in a paler shade.
    """
    top, row, pad = 50, 34, 12
    left = pad + max([text_width(label) for label, _ in bars] + [100]) + 8
    right = max([text_width(shown_us(v)) for _, v in bars] + [30]) + 6 + pad
    plot = 500
    width = math.ceil(left + plot + right)
    height = top + row * len(bars) + 60
    values = [v if v > 0 else 1.0 for _, v in bars] or [1.0]
    lo = math.floor(math.log10(min(values))) - 1
    hi = max(math.ceil(math.log10(max(values))), lo + 2)

    def x(v):
        v = max(v, 10 ** lo)
        return left + plot * (math.log10(v) - lo) / (hi - lo)

    title = f"Per-query time by method ({SAMPLE_NAME}, log scale)"
    width = max(width, math.ceil(text_width(title) * 16 / CHART_FONT) + 2 * pad)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="{CHART_FONT}">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{width / 2}" y="24" text-anchor="middle" font-size="16">'
           f'{escape(title)}</text>']
    for e in range(lo, hi + 1):
        gx = x(10 ** e)
        out.append(f'<line x1="{gx:.1f}" y1="{top - 6}" x2="{gx:.1f}" '
                   f'y2="{top + row * len(bars)}" stroke="#ccc"/>')
        out.append(f'<text x="{gx:.1f}" y="{top + row * len(bars) + 18}" '
                   f'text-anchor="middle">1e{e}</text>')
    out.append(f'<text x="{left + plot / 2}" y="{top + row * len(bars) + 40}" '
               f'text-anchor="middle">microseconds per query</text>')
    colors = ["#1b9e77", "#d95f02", "#7570b3", "#e7298a", "#66a61e", "#e6ab02"]
    for i, (label, v) in enumerate(bars):
        y = top + i * row
        end = x(v if v > 0 else 1.0)
        out.append(f'<text x="{left - 8}" y="{y + row / 2 + 4}" text-anchor="end">'
                   f'{escape(label)}</text>')
        shade = "" if v > 0 else ' fill-opacity="0.4"'
        out.append(f'<rect x="{left}" y="{y + 5}" width="{max(end - left, 3):.1f}" '
                   f'height="{row - 10}" fill="{colors[i % len(colors)]}"{shade}/>')
        out.append(f'<text x="{max(end, left + 3) + 6:.1f}" y="{y + row / 2 + 4}">'
                   f'{escape(shown_us(v))}</text>')
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def shown_us(v):
    """A time in microseconds as the summary and the chart show it."""
    if v >= 1:
        return f"{v:,.1f}"
    if v > 0:
        return f"{v:.3f}"
    return "< 1"


def bench_query_us(binary, work, name):
    """Mean time of one query over the benchmark's many one-node queries: `name` is
    QueryProcess (mode o's index query) or Baseline2Query (mode b2's query)."""
    env = dict(os.environ, TANDOR_QUERY_BENCH_DIRS=work)
    r = subprocess.run([binary, f"--benchmark_filter=^{name}/", "--benchmark_format=json"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    if r.returncode != 0:
        sys.exit(f"demo: {binary} failed: {r.stderr[-2000:]}")
    run = json.loads(r.stdout)["benchmarks"][0]
    return run["time/query"] * 1e6, int(run["queries"])


def has_mode_q(tandor):
    """Whether this tandor answers query files (mode q), by its --help."""
    r = subprocess.run([tandor, "--help"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True)
    return re.search(r"^\s*tandor DIR/ q\b", r.stdout, re.M) is not None


def parse_q(out):
    """Mode q's lines "query TAB k TAB node count TAB ids" as (query, k, count, ids)."""
    rows = []
    for line in out.splitlines():
        f = line.split("\t")
        if len(f) == 4 and f[0].isdigit():
            rows.append((int(f[0]), int(f[1]), int(f[2]), [int(v) for v in f[3].split()]))
    return rows


def community_line(node, rows):
    """The summary's line for the communities mode q reported for one node."""
    found = [r for r in rows if r[2] > 0]
    if not found:
        return f"node {node}: no community"
    q, k, count, ids = found[0]
    shown = " ".join(map(str, ids[:12])) + (" ..." if len(ids) > 12 else "")
    more = f"; {len(found) - 1} more at smaller k" if len(found) > 1 else ""
    return f"node {node}: k = {k}, {count} nodes: {shown}{more}"


def write_summary_csv(path, rows):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["step", "time_us", "vs_o"])
        for name, us, ratio in rows:
            w.writerow([name, "" if us is None else f"{us:.3f}", ratio])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--query-bench", help="bench/tandor_query_bench, for the index query's time")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    p = Pipeline(build)
    rng = random.Random(7)

    shutil.rmtree(p.demo, ignore_errors=True)
    os.makedirs(p.log)
    os.makedirs(p.work)
    shutil.copy(SAMPLE, p.work + "graph.txt")
    edges = load_edges(SAMPLE)
    adj = adjacency(edges)
    print(f"Sample: {SAMPLE_NAME}, {len(adj)} nodes with edges, {len(edges)} edges")
    print(f"Data directory: {p.work}")

    print("graphprep: tandor's graph files and ten random query nodes")
    p.run("graphprep", "graph-cp", p.work)
    p.run("graphprep", "query-cp", p.work, "10")

    print("tandor: index build, query generation, index queries, baselines")
    out, _ = p.run("tandor", p.work, "t")
    # The whole build is the next-to-last "processing  time" line; earlier ones time phases.
    build_us = float(re.findall(r"processing  time, (-?[0-9]+) us", out)[-2])
    p.run("tandor", p.work, "g")
    out, _ = p.run("tandor", p.work, "o")
    o_us = number_after("avg:", out)
    o_label = "index query, per query (o)"
    if args.query_bench:
        print("query benchmark: the index query over many one-node queries")
        o_us, count = bench_query_us(args.query_bench, p.work, "QueryProcess")
        o_label = f"index query, per query (o; query benchmark, {count:,} queries)"
    out, _ = p.run("tandor", p.work, "i")
    i_us = number_after("average processing time/query =", out)
    out, _ = p.run("tandor", p.work, "b")
    b_us = number_after("agv:", out)
    out, err = p.run("tandor", p.work, "b2")
    b2_us = number_after("avg:", out + err)
    b2_label = "clique-adjacency baseline, per query (b2)"
    if args.query_bench:
        print("query benchmark: mode b2's query over the same one-node queries")
        b2_us, count = bench_query_us(args.query_bench, p.work, "Baseline2Query")
        b2_label = f"clique-adjacency baseline, per query (b2; query benchmark, {count:,} queries)"
    community = None
    if has_mode_q(p.bin["tandor"]):
        node = int(open(p.work + "query1.txt").read().split()[0])
        with open(p.work + "demo_q.txt", "w") as f:
            f.write(f"{node}\n")
        out, _ = p.run("tandor", p.work, "q", p.work + "demo_q.txt")
        community = community_line(node, parse_q(out))

    print("coresearch and trusssearch: (node, k) queries made from the sample")
    core = core_numbers(adj)
    with open(p.work + "core_querynodes.txt", "w") as f:
        for v, k in pick_queries(core, 10, rng):
            f.write(f"{v} {k}\n")
    with open(p.work + "truss_querynodes.txt", "w") as f:
        for v, k in pick_queries(clique_sizes(p.work + "mc.bin"), 10, rng):
            f.write(f"{v} {k}\n")
    out, _ = p.run("coresearch", p.work, "-i")
    core_index_ms = number_after("Index Time (ms):", out)
    p.run("coresearch", p.work, "-s")
    core_ms = csv_mean_time(p.work + "core_query_index.csv")
    p.run("trusssearch", p.work)
    truss_ms = csv_mean_time(p.work + "truss_query.csv")

    share = os.path.join(build, "share", "communitysearch")
    print(f"runs without arguments (data in {share}/)")
    out, _ = p.run("tandor")
    number_after("agv:", out)
    p.run("graphprep")

    chart = os.path.join(p.demo, "chart.svg")
    write_chart(chart, [("o: index query (benchmark)" if args.query_bench else "o: index query",
                         o_us), ("i: naive index query", i_us),
                        ("b: clique-graph baseline", b_us),
                        ("b2: clique-adjacency baseline (benchmark)" if args.query_bench
                         else "b2: clique-adjacency baseline", b2_us),
                        ("k-core search", core_ms * 1000), ("k-truss search", truss_ms * 1000)])

    # Ratios to o only where o has a resolution that makes them mean something, and never
    # for a time that rounded to 0.
    def ratio(v):
        measured = o_us >= 1 or args.query_bench and o_us > 0
        return f"{v / o_us:,.1f}x" if measured and v > 0 else "n/a"

    print()
    print(f"Summary ({SAMPLE_NAME})")
    rows = [  # (step, microseconds, ratio to o)
        ("OAT index build (tandor t)", build_us, ""),
        (o_label, o_us, "1.0x" if ratio(o_us) != "n/a" else "n/a"),
        ("naive index query, per query (i)", i_us, ratio(i_us)),
        ("clique-graph baseline, per query (b)", b_us, ratio(b_us)),
        (b2_label, b2_us, ratio(b2_us)),
        ("core index build (coresearch -i)", core_index_ms * 1000, ""),
        ("k-core search, per query (coresearch -s)", core_ms * 1000, ""),
        ("k-truss search, per query (trusssearch)", truss_ms * 1000, ""),
    ]
    w = max(len(r[0]) for r in rows)
    print(f"  {'step':<{w}}  {'time':>14}  {'vs o':>12}")
    for name, us, r in rows:
        t = f"{us / 1000:,.3f} ms" if name.endswith("build (tandor t)") or "index build" in name \
            else f"{shown_us(us)} us"
        print(f"  {name:<{w}}  {t:>14}  {r:>12}")
    if community:
        print(f"  community (tandor q): {community}")
    summary = os.path.join(p.demo, "summary.csv")
    write_summary_csv(summary, rows)
    print()
    print("Output files")
    print(f"  index:          {p.work}index.bin meta.bin mc.bin imci.bin")
    print(f"  query files:    {p.work}query1.txt, query_100_{{2,5,10,20,30}}.txt")
    print(f"  baseline (b):   {p.work}output_clique_1.txt ... output_clique_10.txt")
    print(f"  core index:     {p.work}core_index.txt")
    print(f"  core results:   {p.work}core_query_index.csv, {p.work}corecom/")
    print(f"  truss results:  {p.work}truss_query.csv, {p.work}trusscom/")
    if community:
        print(f"  mode q:         {p.work}demo_q.txt -> {p.work}cpm_query.csv")
    print(f"  program output: {p.log}/")
    print(f"  defaults:       {share}/tandor/, {share}/graphprep/")
    print(f"Chart: {chart}")
    print(f"Summary as CSV: {summary}")


if __name__ == "__main__":
    main()
