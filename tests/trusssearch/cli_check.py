#!/usr/bin/env python3
"""trusssearch from the command line: a first and a second run in one
directory, bad command lines and bad input files.

Each bad-input case starts from a data directory holding K4 on 0..3 plus the edge
{3, 4} (so n = 5) and a valid query file, changes one thing, and checks the
exit status, a message on standard error, and what the run wrote. A rejected
graph or query file must stop the run before any file is created or changed,
so earlier result files stay as they were (everything is appended to).
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402

GRAPH = "0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n"
HEADER = "node id,query k,community number,running time(ms)\n"

# name -> (files to write or None to delete, whether a directory replaces the
# file, expected status, expected stderr fragment, whether queries must run)
CASES = {
    "graph_missing": ({"graph.txt": None}, 1, "cannot open <D>graph.txt", False),
    "graph_not_integer": ({"graph.txt": "0 1\n1 x\n"}, 1, "graph.txt line 2", False),
    "graph_unpaired": ({"graph.txt": "0 1\n1\n"}, 1, "graph.txt line 2", False),
    "queries_missing": ({"truss_querynodes.txt": None}, 1,
                        "cannot open <D>truss_querynodes.txt", False),
    "queries_unreadable": ({"truss_querynodes.txt": "<dir>"}, 1,
                           "<D>truss_querynodes.txt", False),
    "id_above_n": ({"truss_querynodes.txt": "3 4\n6 3\n"}, 1,
                   "truss_querynodes.txt line 2: node id 6 is outside 0 to 5", False),
    "id_negative": ({"truss_querynodes.txt": "3 4\n-1 3\n"}, 1,
                    "truss_querynodes.txt line 2: node id -1 is outside 0 to 5", False),
    "not_a_number": ({"truss_querynodes.txt": "3 4\n3 four\n"}, 1,
                     "truss_querynodes.txt line 2: \"four\" is not an integer", False),
    "unpaired": ({"truss_querynodes.txt": "3 4\n3\n"}, 1, "truss_querynodes.txt line 2", False),
    "k_beyond_32_bits": ({"truss_querynodes.txt": "3 4\n3 4294967299\n"}, 1,
                         "truss_querynodes.txt line 2: k 4294967299", False),
    "id_n_accepted": ({"truss_querynodes.txt": "5 3\n"}, 0, "", True),
    # The queries run, but no row promises communities that could not be written.
    "result_folder_is_a_file": ({"trusscom": "not a folder\n"}, 1, "trusscom", "no rows"),
}


def run_case(binary, name, files, status, fragment, queries_run, scratch):
    d = os.path.join(scratch, name) + "/"
    os.makedirs(d)
    inputs = {"graph.txt": GRAPH, "truss_querynodes.txt": "3 4\n",
              "truss_query.csv": "earlier run\n"}
    inputs.update(files)
    for f, text in inputs.items():
        if text == "<dir>":
            os.makedirs(d + f)
        elif text is not None:
            open(d + f, "w").write(text)
    if "trusscom" not in files:
        os.makedirs(d + "trusscom")
        open(d + "trusscom/3.txt", "w").write("earlier run\n")
    r = subprocess.run([binary, d], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    problems = []
    if r.returncode != status:
        problems.append(f"status {r.returncode}, want {status}")
    want = fragment.replace("<D>", d)
    if want and not (r.stderr.startswith("trusssearch: ") and want in r.stderr):
        problems.append(f"stderr {r.stderr!r} lacks {want!r}")
    if not want and r.stderr:
        problems.append(f"unexpected stderr {r.stderr!r}")
    csv = open(d + "truss_query.csv").read() if os.path.exists(d + "truss_query.csv") else ""
    if queries_run and not csv.startswith("earlier run\n" + HEADER):
        problems.append(f"earlier CSV contents lost: {csv!r}")
    if not queries_run and csv != "earlier run\n":
        problems.append(f"a rejected input changed the CSV: {csv!r}")
    ran = "community search: id=" in r.stdout
    if ran != bool(queries_run) or (csv.count("\n") > 2) != (queries_run is True):
        problems.append(f"queries ran: {ran}, CSV {csv!r}; want queries run: {queries_run}")
    if os.path.isfile(d + "trusscom/3.txt") and not queries_run:
        if open(d + "trusscom/3.txt").read() != "earlier run\n":
            problems.append("earlier community file changed")
    return [f"{name}: {p}" for p in problems]


def check_two_runs(binary, scratch):
    """The K4-plus-pendant queries, run twice in one directory: the second run
    cannot create the folder, says so, and appends to every file."""
    d = os.path.join(scratch, "two_runs") + "/"
    os.makedirs(d)
    open(d + "graph.txt", "w").write(GRAPH)
    open(d + "truss_querynodes.txt", "w").write("3 4\n4 3\n4 2\n0 9\n")
    searches = ("Graph loading...\ncommunity search: id= 3, k=4\ncommunity search: id= 4, k=3\n"
                "community search: id= 4, k=2\ncommunity search: id= 0, k=9\n")
    problems = []
    for first in (True, False):
        r = subprocess.run([binary, d], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True)
        folder = "Output folder created!\n" if first else "Failed to create output folder.\n"
        if r.returncode != 0 or r.stderr or r.stdout != folder + searches:
            problems.append(f"run {1 if first else 2}: status {r.returncode}, "
                            f"stdout {r.stdout!r}, stderr {r.stderr!r}")
    rows = [line.rsplit(",", 1)[0] for line in open(d + "truss_query.csv").read().splitlines()]
    want_rows = (["node id,query k,community number"] + ["3,4,1", "4,3,0", "4,2,1", "0,9,0"]) * 2
    if rows != want_rows:
        problems.append(f"CSV rows {rows}")
    k4 = "0 3\n0 1\n1 3\n0 2\n2 3\n1 2\n-1\n"
    for node, want in (("3", k4 * 2), ("4", "3 4\n-1\n" * 2), ("0", "")):
        path = f"{d}trusscom/{node}.txt"
        got = open(path).read() if os.path.exists(path) else None
        if got != want:
            problems.append(f"trusscom/{node}.txt holds {got!r}, want {want!r}")
    return [f"two_runs: {p}" for p in problems]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--trusssearch", required=True)
    args = ap.parse_args()
    problems = []
    r = subprocess.run([args.trusssearch], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True)
    if r.returncode != 1 or r.stderr != "usage: trusssearch <data directory>/\n" or r.stdout:
        problems.append(f"no argument: status {r.returncode}, stderr {r.stderr!r}")
    with tempfile.TemporaryDirectory() as scratch:
        problems += check_two_runs(args.trusssearch, scratch)
        for name, (files, status, fragment, queries_run) in CASES.items():
            problems += run_case(args.trusssearch, name, files, status, fragment, queries_run,
                                 scratch)
    return report(problems, f"{len(CASES) + 2} cases: {len(problems)} problems")


if __name__ == "__main__":
    sys.exit(main())
