#!/usr/bin/env python3
"""What the repository itself must hold.

    repo_check.py --root SOURCE_ROOT

  - the demo's chart is well-formed XML whatever its labels and values (an
    index query below one microsecond once gave an unescaped "< 1"), and its
    summary CSV reads back;
  - no tracked text names an absolute folder of a machine (the shared
    networks are ../shared/data relative to the project root);
  - the README has a "Limits" section with a row for each program.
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


def check_chart(root):
    demo = load_demo(root)
    problems = []
    bars = [("o: index query <fast> & cheap", 0.0), ("i: naive", 0.4), ("b: baseline", 12345.6)]
    rows = [("index query, per query (o)", 0.449, "1.0x"), ("build", None, "")]
    with tempfile.TemporaryDirectory() as scratch:
        chart = os.path.join(scratch, "chart.svg")
        demo.write_chart(chart, bars)
        try:
            texts = [t.text for t in ET.parse(chart).getroot().iter("{http://www.w3.org/2000/svg}text")]
        except ET.ParseError as e:
            return [f"chart is not well-formed XML: {e}"]
        for want in ("o: index query <fast> & cheap", "< 1", "0.400", "12,345.6"):
            if want not in texts:
                problems.append(f"chart lacks the text {want!r}: {texts}")
        summary = os.path.join(scratch, "summary.csv")
        demo.write_summary_csv(summary, rows)
        got = list(csv.reader(open(summary)))
        if got != [["step", "time_us", "vs_o"], ["index query, per query (o)", "0.449", "1.0x"],
                   ["build", "", ""]]:
            problems.append(f"summary CSV reads back as {got}")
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    root = os.path.abspath(ap.parse_args().root)
    problems = check_chart(root) + check_paths(root) + check_limits(root)
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
