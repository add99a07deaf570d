#!/usr/bin/env python3
"""The loader against a direct model of its line rules, on random messy files.

Each file mixes edge lines with two or three columns, fractions, ".5"
tokens, commas, semicolons, minus signs, tabs, CRLF, comment lines, lines
that start with a blank, NUL bytes (which make the file rejected) and lines
longer than one 1023-byte piece. The model below restates the rules (pieces as fgets with a 1024-byte
buffer cuts them, of which only those that start a line count, tokens of digits and periods, the column count of the
first ten counted pieces); `graphprep graph-ecc` must write exactly the
edges.txt it predicts, or, for a file of lines that gives no edge, end with
the reason.

    random_lines_test.py GRAPHPREP
"""
import os
import random
import re
import subprocess
import sys
import tempfile

PIECE = 1023


def pieces(data):
    """The pieces that start a line; the continuation pieces of a long line never count."""
    i = 0
    starts = True
    while i < len(data):
        j = data.find(b"\n", i, i + PIECE)
        end = j + 1 if j >= 0 else min(i + PIECE, len(data))
        if starts:
            yield data[i:end]
        starts = j >= 0
        i = end


def tokens(piece):
    return re.findall(rb"[0-9.]+", piece.split(b"\0")[0])


def expected_edges_txt(data):
    counted = [len(tokens(p)) for p in pieces(data) if p[:1].isdigit() and len(tokens(p)) >= 2]
    num_cnt = min(counted[:10], default=100)
    edges = set()
    for p in pieces(data):
        t = tokens(p)
        if not p[:1].isdigit() or len(t) != num_cnt or t[1].startswith(b"."):
            continue
        u, v = (int(re.match(rb"[0-9]+", x).group()) for x in t[:2])
        if u != v:
            edges.add((min(u, v), max(u, v)))
    n = max((v for _, v in edges), default=-1) + 1
    return f"{n} {len(edges)}\n" + "".join(f"{u} {v}\n" for u, v in sorted(edges))


def number(rng):
    x = str(rng.randrange(40))
    r = rng.random()
    if r < 0.1:
        return "00" + x
    if r < 0.2:
        return x + "." + str(rng.randrange(10))
    if r < 0.25:
        return "." + x
    return x


def line(rng, columns):
    seps = [" ", "\t", ",", ";", " -", "  ", "\t\t"]
    cols = [number(rng) for _ in range(columns)]
    text = rng.choice(seps).join(cols)
    r = rng.random()
    if r < 0.05:
        text = rng.choice(["#", " ", "\t", "%", "-", "x"]) + text
    elif r < 0.08:
        text = text + "\0" + " 7"
    elif r < 0.1:
        text = text + " " * rng.randrange(1000, 2100) + number(rng) + " " + number(rng)
    return text + rng.choice(["\n", "\r\n", " \r\n"])


def random_file(rng):
    main_cols = rng.choice([2, 2, 3])
    out = []
    for _ in range(rng.randrange(0, 60)):
        cols = main_cols if rng.random() < 0.8 else rng.choice([1, 2, 3, 4])
        out.append(line(rng, cols))
    if rng.random() < 0.3:
        out.insert(0, "# header line\r\n")
    return "".join(out).encode()


def main():
    binary = sys.argv[1]
    rng = random.Random(2026)
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        d = scratch + "/"
        for i in range(300):
            data = random_file(rng)
            if os.path.exists(d + "edges.txt"):
                os.remove(d + "edges.txt")
            with open(d + "graph.txt", "wb") as f:
                f.write(data)
            r = subprocess.run(["graphprep", "graph-ecc", d], executable=binary,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
            got = open(d + "edges.txt").read() if r.returncode == 0 else r.stderr.decode()
            if b"\0" in data:  # a binary file: rejected, whatever else it holds
                line_no = data[:data.index(b"\0")].count(b"\n") + 1
                want = (f"graphprep: {d}graph.txt line {line_no}: a NUL byte; this is a "
                        "binary file, not a text edge list\n")
            else:
                want = expected_edges_txt(data)
                if want.startswith("0 0\n") and data:
                    # Lines, but no edge: the job ends with the reason, after the summary.
                    want = got if re.fullmatch(rf"graphprep: {re.escape(d)}graph\.txt: .*\n"
                                               rf"graphprep: {re.escape(d)}graph\.txt gives no "
                                               r"edge: .+\n", got) else "a no-edge message"
            if got != want:
                failures += 1
                print(f"file {i} differs:\n{data!r}\nexpected:\n{want}got:\n{got}")
                if failures >= 3:
                    break
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
