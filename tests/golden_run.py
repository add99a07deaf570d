#!/usr/bin/env python3
"""Runs one program of the suite on a golden fixture and compares every output.

A run starts from a scratch copy of the fixture's input folder, performs the
run's preparatory steps (mode t before o, -i before -s), then the run itself,
and compares exit status, standard output, standard error and every file of
the expected folder. In expected texts "<T>" stands for a measured number and
"<DIR>" for the data-directory argument. A missing stdout.txt or stderr.txt
means the stream must be empty. Files that record results the programs never
print (answers.txt and the like) are for unit tests and are skipped here.
"""
import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

# run name -> (program, fixture folder, preparatory argument lists, argument list)
RUNS = {
    "tandor-t": ("tandor", "tandor", [], ["<DIR>", "t"]),
    "tandor-o": ("tandor", "tandor", [["<DIR>", "t"]], ["<DIR>", "o"]),
    "tandor-i": ("tandor", "tandor", [["<DIR>", "t"]], ["<DIR>", "i"]),
    "tandor-b": ("tandor", "tandor", [], ["<DIR>", "b"]),
    "tandor-b2": ("tandor", "tandor", [], ["<DIR>", "b2"]),
    "graphprep-graph-cp": ("graphprep", "graphprep", [], ["graph-cp", "<DIR>"]),
    "graphprep-graph-ecc": ("graphprep", "graphprep", [], ["graph-ecc", "<DIR>"]),
    "coresearch-i": ("coresearch", "coretruss", [], ["<DIR>", "-i"]),
    "coresearch-s": ("coresearch", "coretruss", [["<DIR>", "-i"]], ["<DIR>", "-s"]),
    "trusssearch": ("trusssearch", "coretruss", [], ["<DIR>"]),
}

UNPRINTED = {"answers.txt", "bests.txt", "results.txt", "thresholds.txt"}
STREAMS = {"stdout.txt", "stderr.txt", "exit_status.txt"}
NUMBER = r"-?[0-9]+(?:\.[0-9]+)?(?:e[-+]?[0-9]+)?"


def pattern_for(expected: bytes, data_dir: str) -> "re.Pattern[bytes]":
    parts = re.split(rb"(<T>|<DIR>)", expected)
    out = []
    for p in parts:
        if p == b"<T>":
            out.append(NUMBER.encode())
        elif p == b"<DIR>":
            out.append(re.escape(data_dir.encode()))
        else:
            out.append(re.escape(p))
    return re.compile(b"".join(out), re.DOTALL)


def matches(expected: bytes, actual: bytes, data_dir: str) -> bool:
    if b"<T>" not in expected and b"<DIR>" not in expected:
        return expected == actual
    return pattern_for(expected, data_dir).fullmatch(actual) is not None


def show_diff(name: str, expected: bytes, actual: bytes) -> None:
    def lines(b):
        return b.decode("utf-8", "replace").splitlines(keepends=True)

    if b"\0" in expected or b"\0" in actual:
        print(f"--- {name}: binary contents differ ({len(expected)} bytes expected, "
              f"{len(actual)} bytes written)")
        for i, (a, b) in enumerate(zip(expected, actual)):
            if a != b:
                print(f"    first difference at byte {i}")
                break
        return
    diff = difflib.unified_diff(lines(expected), lines(actual), f"expected/{name}",
                                f"actual/{name}", n=2)
    sys.stdout.writelines(list(diff)[:80])
    print()


def run(binary, prog, args, cwd):
    """Runs `binary` with argv[0] set to the bare program name, as a shell finds it on PATH."""
    return subprocess.run([prog] + args, executable=binary, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=600)


def main() -> int:
    ap = argparse.ArgumentParser()
    for prog in ("tandor", "coresearch", "trusssearch", "graphprep"):
        ap.add_argument(f"--bin-{prog}", required=True)
    ap.add_argument("--golden", required=True, help="folder of one network")
    ap.add_argument("--run", required=True, choices=sorted(RUNS))
    args = ap.parse_args()

    prog, fixture, pre, argv = RUNS[args.run]
    binary = os.path.abspath(getattr(args, f"bin_{prog}"))
    expected_dir = os.path.join(args.golden, "expected", args.run)

    with tempfile.TemporaryDirectory() as scratch:
        data_dir = os.path.join(scratch, "data") + "/"
        shutil.copytree(os.path.join(args.golden, fixture), data_dir)
        subst = lambda xs: [data_dir if x == "<DIR>" else x for x in xs]
        for step in pre:
            r = run(binary, prog, subst(step), scratch)
            if r.returncode != 0:
                print(f"preparatory step {step} failed with status {r.returncode}")
                sys.stdout.write(r.stderr.decode("utf-8", "replace"))
                return 1
        r = run(binary, prog, subst(argv), scratch)

        failures = []
        expected_status = int(open(os.path.join(expected_dir, "exit_status.txt")).read())
        if r.returncode != expected_status:
            failures.append(f"exit status {r.returncode}, expected {expected_status}")
        for stream, actual in (("stdout.txt", r.stdout), ("stderr.txt", r.stderr)):
            path = os.path.join(expected_dir, stream)
            expected = open(path, "rb").read() if os.path.exists(path) else b""
            if not matches(expected, actual, data_dir):
                failures.append(stream)
                show_diff(stream, expected, actual)

        for root, _, files in os.walk(expected_dir):
            for f in sorted(files):
                rel = os.path.relpath(os.path.join(root, f), expected_dir)
                if rel in STREAMS or rel in UNPRINTED:
                    continue
                if rel.endswith(".csv") and not rel.endswith(".T.csv") and \
                        os.path.exists(os.path.join(expected_dir, rel[:-4] + ".T.csv")):
                    continue
                written = rel[:-6] + ".csv" if rel.endswith(".T.csv") else rel
                actual_path = os.path.join(data_dir, written)
                expected = open(os.path.join(root, f), "rb").read()
                if not os.path.exists(actual_path):
                    failures.append(f"{written} not written")
                    continue
                actual = open(actual_path, "rb").read()
                if not matches(expected, actual, data_dir):
                    failures.append(written)
                    show_diff(written, expected, actual)

        if failures:
            print(f"{args.run} on {os.path.basename(args.golden.rstrip('/'))}: "
                  f"mismatch in {', '.join(failures)}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
