"""Stored networkx answers for the oracle tests.

The oracle scripts compute their expected answers with networkx once
(`--write`) and keep them under tests/data/oracle as gzip-compressed JSON; the
default tests compare our programs with these files, so they spend their time
in our code. `--check-stored` recomputes the answers with networkx and fails
when they differ from the stored ones (the `slow` tests run it).

Large sets (edge sets, clique sets, communities) are kept as the SHA-256 of
their canonical text: the members sorted, one per line, numbers separated by
one blank. Two sets have the same digest exactly when they are equal (short of
a hash collision).
"""
import gzip
import hashlib
import json
import os

ORACLE_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                           "data", "oracle"))


def digest(members):
    """SHA-256 of a set of integers or of integer tuples, in canonical form."""
    rows = sorted(tuple(m) if isinstance(m, (tuple, list)) else (m,) for m in members)
    text = "".join(" ".join(map(str, r)) + "\n" for r in rows)
    return hashlib.sha256(text.encode()).hexdigest()


def path_of(name):
    return os.path.join(ORACLE_DIR, name + ".json.gz")


def load(name):
    with gzip.open(path_of(name), "rt") as f:
        return json.load(f)


def save(name, answers):
    os.makedirs(ORACLE_DIR, exist_ok=True)
    text = json.dumps(answers, separators=(",", ":"), sort_keys=True)
    # mtime 0: the same answers always give the same bytes.
    with open(path_of(name), "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", mtime=0) as f:
        f.write(text.encode())


def write_or_check(name, answers, check):
    """Saves `answers` (check False), or compares them with the stored file (check
    True). Returns the exit status: 1 when the stored answers differ."""
    if not check:
        save(name, answers)
        print(f"{path_of(name)} written")
        return 0
    # A JSON round trip turns tuples into lists, as the stored file has them.
    if json.loads(json.dumps(answers)) != load(name):
        print(f"{path_of(name)} differs from what networkx gives; regenerate it with --write")
        return 1
    print(f"{path_of(name)} equals what networkx gives")
    return 0
