#!/usr/bin/env python3
"""An installed tree works on its own.

    install_check.py --build BUILD

Installs the build into a scratch PREFIX (cmake --install), then runs
PREFIX/bin/tandor and PREFIX/bin/graphprep without arguments from an unrelated
folder: both must find their data under PREFIX/share/communitysearch and
succeed. The installed programs' constant data must not name the build
folder, so deleting the build tree cannot break them.
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from report import report  # noqa: E402


def read_only_data(binary, scratch):
    """The program's constant data (.rodata), where a compiled-in path would sit; debug
    information names the build folder too, but nothing reads it at run time."""
    out = os.path.join(scratch, "rodata")
    subprocess.run(["objcopy", "-O", "binary", "--only-section=.rodata", binary, out], check=True)
    return open(out, "rb").read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    build = os.path.abspath(ap.parse_args().build)
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        prefix = os.path.join(scratch, "prefix")
        r = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            print(f"cmake --install failed: {r.stderr}")
            return 1
        for prog in ("tandor", "coresearch", "trusssearch", "graphprep"):
            path = os.path.join(prefix, "bin", prog)
            if not os.access(path, os.X_OK):
                problems.append(f"{path} not installed")
            elif build.encode() in read_only_data(path, scratch):
                problems.append(f"{path} names the build folder {build}")
        elsewhere = os.path.join(scratch, "elsewhere")
        os.makedirs(elsewhere)
        share = os.path.join(prefix, "share", "communitysearch")
        r = subprocess.run([os.path.join(prefix, "bin", "tandor")], cwd=elsewhere,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=600)
        if r.returncode != 0 or not r.stdout.rstrip().splitlines()[-1].startswith("agv: ") or \
                f"output to {share}/tandor/output_clique_10.txt" not in r.stdout:
            problems.append(f"tandor without arguments: status {r.returncode}, "
                            f"stdout ends {r.stdout[-300:]!r}, stderr ends {r.stderr[-300:]!r}")
        r = subprocess.run([os.path.join(prefix, "bin", "graphprep")], cwd=elsewhere,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=600)
        last = f"file_output={share}/graphprep/output_ecc_edge_100.txt\n"
        if r.returncode != 0 or not r.stdout.endswith(last) or r.stdout.count("file_input=") != 100:
            problems.append(f"graphprep without arguments: status {r.returncode}, "
                            f"stdout ends {r.stdout[-300:]!r}, stderr {r.stderr[-300:]!r}")
        if os.listdir(elsewhere):
            problems.append(f"runs without arguments wrote into the current folder: "
                            f"{os.listdir(elsewhere)}")
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
