// Core decomposition of the loaded graph.
//
// `core_decompostion` sets s.coreness[v] (ids 0..n) to the core number of v:
// the largest k such that v lies in a subgraph where every node has at least k
// neighbours inside it. Nodes without edges, and the extra id n, get 0. Returns
// the largest degree and the largest core number; it prints nothing.
//
// Precondition: `Readin_Graph` has filled s, with GraphParts::all (g is read)
// or GraphParts::neighbours (nbrs is read). Below 65,536 nodes, peels level by
// level (a sweep per level for the nodes of that degree, then a queue of the
// nodes that fall to it; 8 bytes per node of working storage); from 65,536
// nodes on, in bins of current degree (Batagelj-Zaversnik, flat arrays, memory
// requested ahead of the random reads; 12 bytes per node and 4 per degree
// value). O(n + m) time either way; the working storage is released before
// returning.
#pragma once

#include "coretruss/graph.h"

namespace coretruss {

struct CoreSummary {
    int maxDegree;
    int maxCore;
};

CoreSummary core_decompostion(State& s);

}  // namespace coretruss
