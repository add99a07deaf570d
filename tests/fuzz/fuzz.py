#!/usr/bin/env python3
"""Seeds, runs and replays the libFuzzer targets of tests/fuzz.

  fuzz.py seeds TARGET OUT        write TARGET's seed corpus into OUT
  fuzz.py replay --bin B TARGET   run the replay binary B over the seeds and
                                  the regression inputs of TARGET (ctest)
  fuzz.py run --build D [--seconds S] [--jobs J] [TARGET ...]
                                  fuzz every target (or the named ones) built
                                  in D for S seconds each, J at a time, and
                                  print executions and coverage per target

Seeds come from the golden fixtures (tests/golden/<net>/); a reader of several
files gets one input holding its files joined by SEPARATOR, in the order the
target expects (see each fuzz_*.cpp). Inputs that once crashed a target live
in tests/fuzz/regressions/<TARGET>/ and are replayed by ctest.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(os.path.dirname(HERE), "golden")
REGRESSIONS = os.path.join(HERE, "regressions")
SEED_NETS = ["karate", "dolphins", "lesmis", "football"]
SEPARATOR = b"=#=#"

# Small hand-made seeds that reach branches the real files do not.
NODE_SET = [b"3\n0 1 2\n", b"0\n", b"2 5 4"]
# node_ids.txt, separator, a file: the first byte picks the layout (fuzz_original_ids.cpp).
ORIGINAL_IDS = [b"\x00ann\nbob\ncy\n=#=#0 1\n2\n", b"\x04718828\n9\n=#=#0 1\n-1\n",
                b"\x05a\nb,c\n=#=#node id,query k\n1,2,1,0.5\n", b"\x06a\nb\n=#=#k=3 0 1\n# x\n",
                b"\x07a\nb\n=#=#1\t3\t2\t0 1\n"]
NAMES = [b"# names\nann bob\nbob cy\r\ncy ann\tx\n", b"a a\nb\n%c d\n"]

# target -> the parts of one input, each a path under tests/golden/<net>/ or literal bytes
TARGETS = {
    "tandor_graph": ["tandor/graph.meta", "tandor/graph.e"],
    "tandor_query": ["tandor/query1.txt"],
    "tandor_index": ["expected/tandor-t/index.bin", "expected/tandor-t/meta.bin",
                     "expected/tandor-t/mc.bin", "expected/tandor-t/imci.bin"],
    "coretruss_graph": ["coretruss/graph.txt"],
    "graphprep_graph": ["graphprep/graph.txt"],
    "core_index": ["coretruss/graph.txt", "expected/coresearch-i/core_index.txt"],
    "core_query": ["coretruss/graph.txt", "expected/coresearch-i/core_index.txt",
                   "coretruss/core_querynodes.txt"],
    "truss_query": ["coretruss/graph.txt", "coretruss/truss_querynodes.txt"],
    "gen_graph_nodes": ["graphprep/graph.txt", NODE_SET],
    "graphprep_labels": [NAMES],
    "original_ids": [ORIGINAL_IDS],
}

LIMITS = ["-rss_limit_mb=2048", "-malloc_limit_mb=1024", "-timeout=10"]


def write_seeds(target, out):
    os.makedirs(out, exist_ok=True)
    parts = TARGETS[target]
    literal = [p for p in parts if isinstance(p, list)]
    variants = literal[0] if literal else [None]
    count = 0
    for net in SEED_NETS:
        for v_index, variant in enumerate(variants):
            pieces = []
            for p in parts:
                if isinstance(p, list):
                    pieces.append(variant)
                else:
                    path = os.path.join(GOLDEN, net, p)
                    if not os.path.exists(path):
                        break
                    with open(path, "rb") as f:
                        pieces.append(f.read())
            if len(pieces) != len(parts):
                continue
            with open(os.path.join(out, f"{net}-{v_index}"), "wb") as f:
                f.write(SEPARATOR.join(pieces))
            count += 1
    return count


def regression_dir(target):
    d = os.path.join(REGRESSIONS, target)
    return [d] if os.path.isdir(d) else []


def cmd_seeds(args):
    print(f"{write_seeds(args.target, args.out)} seeds written to {args.out}")


def cmd_replay(args):
    with tempfile.TemporaryDirectory() as tmp:
        seeds = os.path.join(tmp, "seeds")
        write_seeds(args.target, seeds)
        # The target's scratch folder goes inside tmp, removed even after a crash.
        r = subprocess.run([args.bin, seeds] + regression_dir(args.target),
                           env=dict(os.environ, TMPDIR=tmp))
    sys.exit(r.returncode)


def fuzz_one(build, target, seconds):
    binary = os.path.join(build, "tests", "fuzz", f"fuzz_{target}")
    corpus = os.path.join(build, "fuzz", "corpus", target)
    seeds = os.path.join(build, "fuzz", "seeds", target)
    artifacts = os.path.join(build, "fuzz", "artifacts", target) + "/"
    log_path = os.path.join(build, "fuzz", "logs", f"{target}.log")
    dict_path = os.path.join(build, "fuzz", "logs", f"{target}.dict")
    shutil.rmtree(artifacts, ignore_errors=True)
    for d in (corpus, artifacts, os.path.dirname(log_path)):
        os.makedirs(d, exist_ok=True)
    shutil.rmtree(seeds, ignore_errors=True)
    write_seeds(target, seeds)
    with open(dict_path, "w") as f:
        f.write('separator="=#=#"\n')
    cmd = [binary, f"-max_total_time={seconds}", f"-artifact_prefix={artifacts}",
           f"-dict={dict_path}", "-print_final_stats=1", "-close_fd_mask=3"] + LIMITS + [corpus, seeds] + \
        regression_dir(target)
    # The target's scratch files go to a folder removed here even after a crash.
    scratch = tempfile.mkdtemp(prefix=f"fuzz-{target}-",
                               dir="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
    try:
        with open(log_path, "wb") as log:
            rc = subprocess.run(cmd, stdout=log, stderr=subprocess.STDOUT,
                                env=dict(os.environ, TMPDIR=scratch)).returncode
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    with open(log_path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    execs = re.findall(r"stat::number_of_executed_units:\s*(\d+)", text)
    done = re.findall(r"Done \d+ runs in (\d+) second", text)
    covs = re.findall(r"cov: (\d+) ft: (\d+)", text)
    found = sorted(os.listdir(artifacts))
    return {
        "target": target, "rc": rc, "log": log_path,
        "seconds": int(done[-1]) if done else seconds,
        "execs": int(execs[-1]) if execs else 0,
        "cov": covs[-1][0] if covs else "?", "ft": covs[-1][1] if covs else "?",
        "corpus": len(os.listdir(corpus)), "artifacts": [artifacts + a for a in found],
    }


def cmd_run(args):
    built = sorted(f[len("fuzz_"):] for f in os.listdir(os.path.join(args.build, "tests", "fuzz"))
                   if f.startswith("fuzz_") and f[len("fuzz_"):] in TARGETS)
    targets = args.targets or built
    missing = [t for t in targets if t not in built]
    if missing:
        sys.exit(f"fuzz.py: not built in {args.build}: {' '.join(missing)}")
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda t: fuzz_one(args.build, t, args.seconds), targets))
    print(f"{'target':<18} {'seconds':>7} {'executions':>11} {'cov':>6} {'ft':>6} {'corpus':>6}  result")
    failed = False
    for r in results:
        bad = r["rc"] != 0 or r["artifacts"]
        failed |= bool(bad)
        status = "FAILED, see " + r["log"] if bad else "ok"
        print(f"{r['target']:<18} {r['seconds']:>7} {r['execs']:>11} {r['cov']:>6} {r['ft']:>6} "
              f"{r['corpus']:>6}  {status}")
        for a in r["artifacts"]:
            print(f"    artifact: {a}")
    sys.exit(1 if failed else 0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("seeds")
    p.add_argument("target", choices=TARGETS)
    p.add_argument("out")
    p.set_defaults(func=cmd_seeds)
    p = sub.add_parser("replay")
    p.add_argument("--bin", required=True)
    p.add_argument("target", choices=TARGETS)
    p.set_defaults(func=cmd_replay)
    p = sub.add_parser("run")
    p.add_argument("--build", required=True)
    p.add_argument("--seconds", type=int, default=60)
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("targets", nargs="*")
    p.set_defaults(func=cmd_run)
    args = ap.parse_args()
    args.func(args)


if __name__ == "__main__":
    main()
