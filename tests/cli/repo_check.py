#!/usr/bin/env python3
"""What the repository itself must hold.

    repo_check.py --root SOURCE_ROOT

  - the demo's chart is well-formed XML whatever its labels and values (an
    index query below one microsecond once gave an unescaped "< 1"), every
    label and value lies inside it and every bar is visible (a long value was
    once cut at the right edge and a time of 0 drawn 1 pixel wide), and its
    summary CSV reads back;
  - no tracked text names an absolute folder of a machine (the shared
    networks are ../shared/data relative to the project root);
  - the README has a "Limits" section with a row for each program, and its
    "Layout" section names every top-level folder and only those;
  - the guide's pictures are those scripts/guide_figures.py draws now.
"""
import argparse
import csv
import importlib.util
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402

ABSOLUTE = re.compile(r"(?<![\w.~$])/(work|home|Users|mnt|scratch)/\w")
SKIP = {".git", "__pycache__"}  # folders, and the worktree link file ".git"


def load_demo(root):
    loader_info = importlib.util.spec_from_file_location("demo", os.path.join(root, "scripts", "demo.py"))
    demo = importlib.util.module_from_spec(loader_info)
    loader_info.loader.exec_module(demo)
    return demo


# Bar sets of the chart: each must give well-formed XML with every text and every bar inside
# the chart and every bar at least 3 pixels wide.
CHART_CASES = [
    ("escaped labels, a time that rounded to 0", [("o: index query <fast> & cheap", 0.0),
                                                  ("i: naive", 0.4), ("b: baseline", 12345.6)]),
    ("a long label and the largest value last", [("b2: clique-adjacency baseline (benchmark)",
                                                  0.094), ("b: clique-graph baseline",
                                                           60448123.0)]),
    ("one bar", [("o", 0.241)]),
    ("every time 0", [("o", 0.0), ("b2", 0.0)]),
]


def check_chart(root):
    demo = load_demo(root)
    problems = []
    ns = "{http://www.w3.org/2000/svg}"
    with tempfile.TemporaryDirectory() as scratch:
        chart = os.path.join(scratch, "chart.svg")
        for name, bars in CHART_CASES:
            demo.write_chart(chart, bars)
            try:
                svg = ET.parse(chart).getroot()
            except ET.ParseError as e:
                problems.append(f"{name}: chart is not well-formed XML: {e}")
                continue
            width = float(svg.get("width"))
            texts = {t.text: t for t in svg.iter(ns + "text")}
            for label, v in bars:
                for want in (label, demo.shown_us(v)):
                    if want not in texts:
                        problems.append(f"{name}: chart lacks the text {want!r}: {list(texts)}")
            for text, t in texts.items():
                size = float(t.get("font-size", svg.get("font-size")))
                x, w = float(t.get("x")), len(text) * 0.6 * size  # a sans-serif upper estimate
                start = {"end": x - w, "middle": x - w / 2}.get(t.get("text-anchor"), x)
                if start < 0 or start + w > width:
                    problems.append(f"{name}: text {text!r} spans {start:.0f} to {start + w:.0f}, "
                                    f"outside the chart's width {width:.0f}")
            rects = list(svg.iter(ns + "rect"))[1:]  # after the background
            if len(rects) != len(bars):
                problems.append(f"{name}: {len(rects)} bars for {len(bars)} times")
            for r in rects:
                x, w = float(r.get("x")), float(r.get("width"))
                if w < 3 or x + w > width:
                    problems.append(f"{name}: a bar from {x} of width {w} in a chart {width} wide")
        summary = os.path.join(scratch, "summary.csv")
        rows = [("index query, per query (o)", 0.449, "1.0x"), ("build", None, "")]
        demo.write_summary_csv(summary, rows)
        got = list(csv.reader(open(summary)))
        if got != [["step", "time_us", "vs_o"], ["index query, per query (o)", "0.449", "1.0x"],
                   ["build", "", ""]]:
            problems.append(f"summary CSV reads back as {got}")
    return problems


# Mode q's standard output and the summary line the demo makes of it for node 5.
COMMUNITY_CASES = [
    ("no community", "1\t0\t0\t\n", "node 5: no community"),
    ("one community", "1\t4\t3\t2 5 9\n", "node 5: k = 4, 3 nodes: 2 5 9"),
    ("a long one first, two more", "1\t3\t14\t" + " ".join(map(str, range(14))) +
     "\n1\t2\t3\t5 6 7\n1\t2\t2\t5 8\n",
     "node 5: k = 3, 14 nodes: 0 1 2 3 4 5 6 7 8 9 10 11 ...; 2 more at smaller k"),
]


def check_community_line(root):
    demo = load_demo(root)
    problems = []
    for name, out, want in COMMUNITY_CASES:
        got = demo.community_line(5, demo.parse_q(out))
        if got != want:
            problems.append(f"demo's community line, {name}: {got!r}, not {want!r}")
    return problems


def check_paths(root):
    problems = []
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP and not d.startswith("build")]
        for name in files:
            if name in SKIP:
                continue
            path = os.path.join(top, name)
            try:
                text = open(path, encoding="utf-8").read()
            except (UnicodeDecodeError, OSError):
                continue
            for no, line in enumerate(text.splitlines(), 1):
                if ABSOLUTE.search(line):
                    problems.append(f"{os.path.relpath(path, root)}:{no}: absolute path: {line.strip()}")
    return problems


def check_limits(root):
    text = open(os.path.join(root, "README.md")).read()
    m = re.search(r"^## Limits\n(.*?)(^## |\Z)", text, re.M | re.S)
    if not m:
        return ["README.md has no \"## Limits\" section"]
    return [f"the Limits section has no row for {p}" for p in
            ("tandor", "coresearch", "trusssearch", "graphprep")
            if not re.search(rf"^\| `{p}[ `].*\d", m.group(1), re.M)]


def check_layout(root):
    text = open(os.path.join(root, "README.md")).read()
    m = re.search(r"^## Layout\n\n```\n(.*?)^```", text, re.M | re.S)
    if not m:
        return ["README.md has no \"## Layout\" section with a block of folders"]
    listed = set(re.findall(r"^(\.?[\w-]+)/ ", m.group(1), re.M))
    # Build folders and the git metadata are not part of the tree.
    present = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))
               and name not in SKIP and not name.startswith(("build", "out", ".git"))}
    return ([f"the Layout section does not name {name}/" for name in sorted(present - listed)] +
            [f"the Layout section names {name}/, which does not exist"
             for name in sorted(listed - present)])


def check_guide_figures(root):
    loader_info = importlib.util.spec_from_file_location(
        "guide_figures", os.path.join(root, "scripts", "guide_figures.py"))
    figures = importlib.util.module_from_spec(loader_info)
    loader_info.loader.exec_module(figures)
    problems = []
    for name, text in figures.figures().items():
        path = os.path.join(root, "docs", name)
        if not os.path.exists(path) or open(path).read() != text:
            problems.append(f"docs/{name} is not what scripts/guide_figures.py draws: run it")
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    root = os.path.abspath(ap.parse_args().root)
    problems = (check_chart(root) + check_paths(root) + check_limits(root) + check_layout(root) +
                check_guide_figures(root) + check_community_line(root))
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
