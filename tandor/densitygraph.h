// The clique density graph and its maximum spanning forest.
//
// Two cliques sharing w >= 1 nodes are joined by an edge of weight w, found
// while the lower id u is scanned; within a weight the edges are ordered by u,
// then by first touch (position in u of the first shared node, then ascending
// id of the other clique). Kruskal's method walks the weights from heaviest
// down and, within one, that order; accepted edges go to `mst[w]` in order.
//
// Only edges that can enter the forest are stored. An edge (u, v) of weight w
// whose shared nodes all lie in one clique c0 < u can never enter: the edges
// (c0, u) and (c0, v) weigh at least w and come first in Kruskal's order
// (heavier, or of weight w with the smaller first clique c0), so u and v are
// already connected. Nor can an edge (u, v) whose shared set lies strictly
// inside the intersection of v with some clique c2 < v: (c2, v) is heavier,
// and (u, c2) (or (c2, u)) holds u ∩ v and is heavier or, of weight w, comes
// first (smaller first clique, or the same one and first shared node with
// c2 < v). Where v has a hub (and at most 64 nodes) its edges are thus stored
// only for the maximal intersections of v with earlier cliques, one each, and
// merged into the buckets in Kruskal's order after the scan. Every edge is
// still counted for the "graph size" line, and the forest is exactly the one
// of the full graph.
//
// An edge is kept exactly when u ∩ v lies in no clique before u (a clique of
// more than 64 nodes keeps its edges of two or more shared nodes and, when it
// holds a node of no earlier clique, all of them). Nodes in many
// cliques (hubs) are held as bit sets over clique ids and handled 64 cliques
// per word: the edges met through hubs only are counted by population count
// and decided by word operations against the maximal earlier intersections of
// u, so they are never visited one by one; the lists of the other nodes are
// walked.
//
// Preconditions: `maxCliqueSize` is at least the largest clique size, every
// node of a clique has a node-to-clique list, and each list names exactly the
// cliques containing the node, ascending. Time per clique u: the walked
// incidences of its non-hub nodes, plus, over the word range of its hubs,
// O(hubs of u x maximal earlier intersections of u) word operations, plus its
// kept edges, plus, when u has a hub, |c0| per kept edge (c0, u), plus a
// linear merge of the buckets. Memory: the kept edges into cliques without
// a hub (8 bytes each and 4 for the first shared position), one id per kept
// edge into a clique with a hub and 16 bytes per maximal intersection of
// such a clique, the hub bit sets (no more than the bytes of the
// node-to-clique lists) and O(cliques + nodes).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/csr.h"

using ForestLists = std::vector<std::vector<std::pair<int, int>>>;

struct Edge {
    int u;
    int v;
};

class DensityGraph {
   public:
    uint64_t maxCliqueSize;
    common::Csr<int>& cliques;
    ForestLists& mst;
    std::vector<std::vector<Edge>> edges;  // bucket w: kept edges of weight w
    common::Csr<int>& node2clique;
    uint64_t edgeTotal = 0;  // every edge of the density graph, kept or not

    DensityGraph(uint64_t maxCliqueSize, common::Csr<int>& cliques, ForestLists& mst,
                 common::Csr<int>& node2clique)
        : maxCliqueSize(maxCliqueSize), cliques(cliques), mst(mst), node2clique(node2clique) {}

    static void getMST(std::string dir, unsigned long maxCliqueSize,
                       common::Csr<int>& cliques, ForestLists& mst,
                       common::Csr<int>& node2clique);

    void buildGraph(std::string dir);
    void maxSpanningTree();
};
