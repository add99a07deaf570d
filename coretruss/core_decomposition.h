// Core decomposition of the loaded graph.
//
// `core_decompostion` sets s.coreness[v] (ids 0..n) to the core number of v:
// the largest k such that v lies in a subgraph where every node has at least k
// neighbours inside it. Nodes without edges, and the extra id n, get 0. Returns
// the largest degree and the largest core number; it prints nothing.
//
// Precondition: `Readin_Graph` has filled s, with GraphParts::all (g is read)
// or GraphParts::neighbours (nbrs is read). Peels nodes in bins of current
// degree (Batagelj-Zaversnik, flat arrays, memory requested ahead of the
// random reads on graphs of 65,536 nodes or more, a peel without a branch on
// the neighbour's degree below that): O(n + m) time, 12 bytes per node and 4
// per degree value (8 below 65,536 nodes) of working storage, released before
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
