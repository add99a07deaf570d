#!/usr/bin/env python3
"""Draws the pictures of docs/guide.md: one toy graph, its communities under each model.

    scripts/guide_figures.py [--out docs/]

Writes guide-cliques.svg (k-clique percolation at k = 3 and 4), guide-core.svg (the k-core
community of node 5 at k = 3) and guide-truss.svg (the k-truss communities of node 6 at
k = 3 beside the one component of networkx's k_truss). The communities are computed here
with the definitions the programs use (guide.md states them), from the edge list below,
which is also the guide's worked example; an edge is coloured by the community holding it.
The output is the same on every run, so the committed pictures can be checked by running the
script again.
"""
import argparse
import itertools
import os
from xml.sax.saxutils import escape

EDGES = [(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3), (1, 4), (2, 4), (3, 4),
         (4, 5), (4, 6), (5, 6), (6, 7), (6, 8), (7, 8), (8, 9)]
POS = {0: (60, 130), 1: (150, 60), 2: (150, 200), 3: (200, 130), 4: (290, 130),
       5: (350, 40), 6: (400, 140), 7: (470, 60), 8: (500, 200), 9: (580, 230)}
COLORS = ["#1b9e77", "#d95f02", "#7570b3", "#e7298a"]


def adjacency(edges):
    adj = {v: set() for e in edges for v in e}
    for u, v in edges:
        adj[u].add(v)
        adj[v].add(u)
    return adj


def maximal_cliques(adj):
    found = []

    def grow(r, p, x):
        if not p and not x:
            found.append(frozenset(r))
        for v in sorted(p):
            grow(r | {v}, p & adj[v], x & adj[v])
            p = p - {v}
            x = x | {v}

    grow(set(), set(adj), set())
    return found


def clique_communities(adj, k):
    """k-clique percolation: maximal cliques of at least k nodes, joined when they share
    k - 1 nodes; each community is the union of a joined group."""
    cliques = [c for c in maximal_cliques(adj) if len(c) >= k]
    group = list(range(len(cliques)))

    def root(i):
        while group[i] != i:
            i = group[i]
        return i

    for i, j in itertools.combinations(range(len(cliques)), 2):
        if len(cliques[i] & cliques[j]) >= k - 1:
            group[root(i)] = root(j)
    members = {}
    for i, c in enumerate(cliques):
        members.setdefault(root(i), set()).update(c)
    return sorted((sorted(m) for m in members.values()), key=lambda m: m[0])


def core_numbers(adj):
    degree = {v: len(n) for v, n in adj.items()}
    core, left, k = {}, set(adj), 0
    while left:
        v = min(left, key=lambda w: (degree[w], w))
        k = max(k, degree[v])
        core[v] = k
        left.remove(v)
        for w in adj[v] & left:
            degree[w] -= 1
    return core


def core_community(adj, q, k):
    """coresearch -s: a breadth-first search from q (whatever q's core number) over the
    nodes of core number at least k; the community is the set of edges it takes."""
    core = core_numbers(adj)
    seen, queue, taken = {q}, [q], set()
    while queue:
        x = queue.pop(0)
        for w in sorted(adj[x]):
            if core[w] >= k:
                taken.add((min(x, w), max(x, w)))
                if w not in seen:
                    seen.add(w)
                    queue.append(w)
    return taken


def k_truss_edges(edges, k):
    """The edges left after removing, again and again, every edge in fewer than k - 2
    triangles."""
    live = set(edges)
    while True:
        adj = adjacency(live)
        weak = {(u, v) for u, v in live if len(adj[u] & adj[v]) < k - 2}
        if not weak:
            return live
        live -= weak


def truss_communities(edges, q, k):
    """trusssearch: the classes of k-truss edges joined through triangles of k-truss edges,
    one for each class holding an edge of q."""
    live = k_truss_edges(edges, k)
    adj = adjacency(live)
    key = lambda a, b: (min(a, b), max(a, b))  # noqa: E731
    done, found = set(), []
    for w in sorted(adj.get(q, ())):
        start = key(q, w)
        if start in done:
            continue
        community, queue = set(), [start]
        done.add(start)
        while queue:
            u, v = queue.pop(0)
            community.add((u, v))
            for x in adj[u] & adj[v]:
                for e in (key(u, x), key(v, x)):
                    if e not in done:
                        done.add(e)
                        queue.append(e)
        found.append(community)
    return found


def components(edges):
    adj = adjacency(edges)
    seen, found = set(), []
    for s in sorted(adj):
        if s in seen:
            continue
        part, stack = set(), [s]
        seen.add(s)
        while stack:
            x = stack.pop()
            part.add(x)
            for w in adj[x] - seen:
                seen.add(w)
                stack.append(w)
        found.append({e for e in edges if e[0] in part})
    return found


def panel(title, colour_of, dx, dy, ring=()):
    """One drawing of the toy graph at offset (dx, dy): edges coloured by colour_of (grey
    where None), nodes in `ring` circled in black."""
    out = [f'<text x="{dx + 320}" y="{dy + 20}" text-anchor="middle" font-size="15">'
           f'{escape(title)}</text>']
    for u, v in EDGES:
        (x1, y1), (x2, y2) = POS[u], POS[v]
        colour = colour_of((u, v))
        stroke = f'stroke="{colour}" stroke-width="5"' if colour else \
            'stroke="#bbb" stroke-width="2" stroke-dasharray="5,4"'
        out.append(f'<line x1="{x1 + dx}" y1="{y1 + dy + 20}" x2="{x2 + dx}" '
                   f'y2="{y2 + dy + 20}" {stroke}/>')
    for v, (x, y) in POS.items():
        edge = "#000" if v in ring else "#555"
        width = 3 if v in ring else 1.5
        out.append(f'<circle cx="{x + dx}" cy="{y + dy + 20}" r="14" fill="white" '
                   f'stroke="{edge}" stroke-width="{width}"/>')
        out.append(f'<text x="{x + dx}" y="{y + dy + 25}" text-anchor="middle">{v}</text>')
    return out


def colouring(groups):
    """An edge's colour: that of the first group holding it."""
    def colour_of(edge):
        for i, g in enumerate(groups):
            if edge in g:
                return COLORS[i % len(COLORS)]
        return None
    return colour_of


def legend(lines, dx, dy):
    out = []
    for i, (colour, text) in enumerate(lines):
        y = dy + 18 * i
        out.append(f'<rect x="{dx}" y="{y - 10}" width="22" height="6" fill="{colour}"/>')
        out.append(f'<text x="{dx + 30}" y="{y}">{escape(text)}</text>')
    return out


def svg(width, height, body):
    return "\n".join([f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" '
                      f'height="{height}" font-family="sans-serif" font-size="13">',
                      f'<rect width="{width}" height="{height}" fill="white"/>'] + body +
                     ["</svg>"]) + "\n"


def clique_edges(nodes):
    return {e for e in EDGES if e[0] in nodes and e[1] in nodes}


def figures():
    adj = adjacency(EDGES)
    body = []
    for row, k in enumerate((4, 3)):
        groups = clique_communities(adj, k)
        # An edge belongs to the community whose clique holds it.
        cliques = [c for c in maximal_cliques(adj) if len(c) >= k]
        edge_groups = [set().union(*(clique_edges(c) for c in cliques if c <= set(g)))
                       for g in groups]
        body += panel(f"k = {k}: tandor's K = {k - 1}", colouring(edge_groups), 0, row * 270)
        body += legend([(COLORS[i], "{" + ", ".join(map(str, g)) + "}")
                        for i, g in enumerate(groups)], 20, row * 270 + 265)
    cliques_svg = svg(640, 560 + 30, body)

    community = core_community(adj, 5, 3)
    core = core_numbers(adj)
    body = panel("coresearch: query (5, 3)", colouring([community]), 0, 0, ring={5})
    body += legend([(COLORS[0], f"the community: {len(community)} edges"),
                    ("#bbb", "not taken; core numbers: " +
                     ", ".join(f"{v}:{core[v]}" for v in sorted(core)))], 20, 285)
    core_svg = svg(640, 320, body)

    ours = truss_communities(EDGES, 6, 3)
    theirs = [c for c in components(k_truss_edges(EDGES, 3)) if any(6 in e for e in c)]
    body = panel("trusssearch: query (6, 3)", colouring(ours), 0, 0, ring={6})
    body += legend([(COLORS[i], f"community {i + 1}: " + " ".join(f"{u}-{v}" for u, v in
                                                                  sorted(c)))
                    for i, c in enumerate(ours)], 20, 285)
    body += panel("networkx: component of node 6 in k_truss(G, 3)", colouring(theirs), 0, 330,
                  ring={6})
    body += legend([(COLORS[0], f"one component: {len(theirs[0])} edges")], 20, 615)
    truss_svg = svg(640, 640, body)
    return {"guide-cliques.svg": cliques_svg, "guide-core.svg": core_svg,
            "guide-truss.svg": truss_svg}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))), "docs"))
    out = ap.parse_args().out
    for name, text in figures().items():
        with open(os.path.join(out, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
