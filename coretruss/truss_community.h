// k-truss community search around one node.
//
// ktrussCommunitySearch(s, id, k) appends to s.comm one community per class of
// k-truss edges under triangle connectivity that holds an edge of node id:
// two k-truss edges are joined when they lie in a triangle whose three edges
// are all k-truss edges, and a k-truss edge of id in no such triangle forms a
// community by itself. An edge e is a k-truss edge when s.truss[e] >= k.
//
// Order: communities in the order of their first edge in g[id]; within a
// community, edges in the order a breadth-first search over edges dequeues
// them, starting from that edge. Each dequeued edge walks the shorter of its
// two lists (the smaller end's on a tie), in list order, and enqueues the two
// other edges of every k-truss triangle found, the walked end's edge first.
//
// Precondition: 0 <= id <= n, s.truss as left by truss_decompostion_K(s, k),
// every s.sup entry non-negative (as loaded, and as the decomposition leaves
// them; the search keeps its visited marks there and clears them to 0 before
// it returns).
// Cost: one edge-map lookup per walked k-truss entry of every returned edge;
// time and memory follow the size of the returned communities, not the
// graph's.
#pragma once

#include "coretruss/graph.h"

namespace coretruss {

void ktrussCommunitySearch(State& s, int id, int k);

}  // namespace coretruss
