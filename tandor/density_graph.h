// The clique density graph and its maximum spanning forest.
//
// Two cliques sharing w >= 1 nodes are joined by an edge (u, v) of weight w,
// u the lower id; within a weight the edges are ordered by u, then by first
// touch (position in u of the first shared node, then ascending id of the
// other clique). Kruskal's method walks the weights from heaviest
// down and, within one, that order; accepted edges go to `mst[w]` in order.
//
// Only edges that can enter the forest are stored: for each clique v, its
// maximal earlier intersections (the sets c ∩ v, c < v, maximal under
// inclusion), each with the first clique c realising it. Any other edge
// (u, v) of weight w has its endpoints joined earlier in Kruskal's order:
// either its shared set S lies in a clique c0 < u, and (c0, u) and (c0, v)
// weigh at least w and come first (heavier, or of weight w with the smaller
// first clique c0); or S lies strictly inside c2 ∩ v for some c2 < v, and
// (c2, v) is heavier while (u, c2) or (c2, u) holds S and is heavier or, of
// weight w, comes first. So the forest is exactly the one of the full graph.
// Every edge is still counted for the "graph size" line. A clique wider than
// 64 nodes stores an edge to every earlier clique sharing a node.
//
// Per clique v, walked nodes mark their earlier cliques one by one; nodes in
// many cliques (hubs) are held as bit sets over clique ids, and the earlier
// cliques met through hubs only are counted by population count and reduced,
// 64 per word, to the maximal sets by word operations. A node of v with more
// earlier cliques than all its other nodes together (and no hub beside it) is
// not walked: its cliques are counted, and the met cliques are tested for it.
//
// Preconditions: `maxCliqueSize` is at least the largest clique size, every
// clique lists distinct nodes, every node of a clique has a node-to-clique
// list, and each list names exactly the cliques containing the node,
// ascending. Time per clique v: the earlier incidences of its walked nodes,
// plus, over the word range of its hubs below v, O(hubs of v) word
// operations for the count and O(hubs of v) per maximal set over the words
// still open (with three hubs or fewer, O(1) per open word until every hub
// set is found), plus |u| per stored edge (u, v) of two or more shared nodes,
// plus counting sorts of the stored edges by first position and by u, 16 bits
// of u a pass. Memory:
// 9 bytes per stored edge (13 when a clique is wider than 256 nodes), the hub
// bit sets (no more than the bytes of the node-to-clique lists), 4 bytes per
// clique for node signatures and O(cliques + nodes).
//
// The pieces: the scan (clique_scan.h) with its hub bit sets (hub_sets.h)
// and id lists (id_list.h), and Kruskal's forest (spanning_forest.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/code_path.h"
#include "common/csr.h"
#include "tandor/spanning_forest.h"

namespace tandor {

// What the scan reports while it runs: scanned(v, cliques) for v = 0,
// 100000, 200000, ... below the clique count. The default reports nothing.
class DensityGraphReport {
   public:
    virtual ~DensityGraphReport() = default;
    virtual void scanned(int /*cliquesDone*/, int /*cliques*/) {}
};

// The density graph of a clique list, in two steps: buildGraph stores the
// edges that can enter the forest (and counts every edge), maxSpanningTree
// returns the forest. It reads the clique list and the node-to-clique lists,
// which must outlive it, and takes no times of its own.
class DensityGraph {
   public:
    uint64_t maxCliqueSize;
    const common::Csr<int>& cliques;
    std::vector<std::vector<Edge>> edges;  // bucket w: stored edges of weight w
    const common::Csr<int>& node2clique;
    uint64_t edgeTotal = 0;  // every edge of the density graph, kept or not
    DensityGraphReport& report;
    // The level the scan is built for; a lower one may be forced where the
    // processor runs this one (clique_scan.h). Ends the process when the
    // processor does not run `path`.
    const common::CodePath codePath;

    DensityGraph(uint64_t largest, const common::Csr<int>& cliqueRows,
                 const common::Csr<int>& nodeLists, DensityGraphReport& progress,
                 common::CodePath path = common::fastestCodePath());

    // Fills `edges` and `edgeTotal`.
    void buildGraph();
    // The maximum spanning forest of the stored edges, by weight (mst[w]).
    ForestLists maxSpanningTree();
};

}  // namespace tandor
