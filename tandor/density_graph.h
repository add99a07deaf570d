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
// still open, plus |u| per stored edge (u, v) of two or more shared nodes,
// plus counting sorts of the stored edges by first position and u. Memory:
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

// What getMST reports while it runs, in this order: buildingGraph before the
// scan; scanned(v, cliques) for v = 0, 100000, 200000, ... below the clique
// count, inside the timed scan; graphBuilt with the scan's wall-clock time
// and the count of every density-graph edge; buildingForest before the
// forest's timing starts; forestBuilt with the forest's time. The defaults
// report nothing.
class DensityGraphReport {
   public:
    virtual ~DensityGraphReport() = default;
    virtual void buildingGraph(uint64_t /*maxCliqueSize*/) {}
    virtual void scanned(int /*cliquesDone*/, int /*cliques*/) {}
    virtual void graphBuilt(long long /*micros*/, uint64_t /*edgeTotal*/) {}
    virtual void buildingForest() {}
    virtual void forestBuilt(long long /*micros*/) {}
};

class DensityGraph {
   public:
    uint64_t maxCliqueSize;
    common::Csr<int>& cliques;
    ForestLists& mst;
    std::vector<std::vector<Edge>> edges;  // bucket w: stored edges of weight w
    common::Csr<int>& node2clique;
    uint64_t edgeTotal = 0;  // every edge of the density graph, kept or not
    DensityGraphReport& report;
    // The level the scan is built for; a lower one may be forced where the
    // processor runs this one (clique_scan.h).
    common::CodePath codePath = common::fastestCodePath();

    DensityGraph(uint64_t largest, common::Csr<int>& cliqueRows, ForestLists& forest,
                 common::Csr<int>& nodeLists, DensityGraphReport& progress)
        : maxCliqueSize(largest),
          cliques(cliqueRows),
          mst(forest),
          node2clique(nodeLists),
          report(progress) {}

    static void getMST(std::string dir, unsigned long maxCliqueSize, common::Csr<int>& cliques,
                       ForestLists& mst, common::Csr<int>& node2clique, DensityGraphReport& report);

    void buildGraph(std::string dir);
    void maxSpanningTree();
};

}  // namespace tandor
