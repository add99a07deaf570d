// k-truss community search around one node.
//
// A TrussCommunitySearch answers queries over a loaded graph (GraphParts::all,
// kept by reference). around(truss, id, k) returns one community per class of
// k-truss edges under triangle connectivity that holds an edge of node id:
// two k-truss edges are joined when they lie in a triangle whose three edges
// are all k-truss edges, and a k-truss edge of id in no such triangle forms a
// community by itself. An edge e is a k-truss edge when truss[e] >= k, truss
// being the values TrussDecomposition::upTo(k) returns.
//
// Order: communities in the order of their first edge in adjacency[id]; within a
// community, edges (ids) in the order a breadth-first search over edges
// dequeues them, starting from that edge. Each dequeued edge walks the
// shorter of its two lists (the smaller end's on a tie), in list order, and
// enqueues the two other edges of every k-truss triangle found, the walked
// end's edge first.
//
// Precondition: 0 <= id <= n.
// Cost: one edge-map lookup per walked k-truss entry of every returned edge;
// time and memory follow the size of the returned communities, not the
// graph's. The visited marks (4 bytes an edge) are allocated by the
// constructor, all clear, with no page touched until a query marks an edge,
// and every query clears the marks it set before it returns.
#pragma once

#include <span>
#include <vector>

#include "coretruss/graph.h"

namespace coretruss {

class TrussCommunitySearch {
   public:
    explicit TrussCommunitySearch(const Graph& graph);

    std::vector<std::vector<int>> around(std::span<const int> truss, int id, int k);

   private:
    const Graph& graph_;
    // Per edge id: -1 while the current query has visited the edge, else 0.
    EdgeValues marks_;
};

}  // namespace coretruss
