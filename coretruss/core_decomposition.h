// Core decomposition of the loaded graph.
//
// `coreNumbers(lists)` returns the core number of every list's node (ids 0..n
// for the n + 1 lists of a loaded graph): the largest k such that the node lies
// in a subgraph where every node has at least k neighbours inside it. Nodes
// without edges, and the extra id n, get 0. Beside them it returns the largest
// degree and the largest core number; it prints nothing and changes nothing
// else. `coreNumbers(graph)` takes the graph's neighbours when `readGraph`
// loaded them (GraphParts::neighbours), else its adjacency.
//
// Precondition: the lists are as `readGraph` builds them. Below 65,536 nodes, peels level by
// level (a sweep per level for the nodes of that degree, then a queue of the
// nodes that fall to it; 8 bytes per node of working storage); from 65,536
// nodes on, in bins of current degree (Batagelj-Zaversnik, flat arrays, memory
// requested ahead of the random reads; 12 bytes per node and 4 per degree
// value). O(n + m) time either way; the working storage is released before
// returning.
#pragma once

#include <vector>

#include "coretruss/graph.h"

namespace coretruss {

struct CoreNumbers {
    std::vector<int> core;  // per node id
    int maxDegree = 0;
    int maxCore = 0;
};

CoreNumbers coreNumbers(const AdjacencyLists& lists);
CoreNumbers coreNumbers(const NeighbourLists& lists);
CoreNumbers coreNumbers(const Graph& graph);

}  // namespace coretruss
