// k-core community search from stored core numbers.
//
// `KcoreSearch(g, core)` answers queries over the adjacency lists g (n + 1 of them, as
// `readGraph` builds them with GraphParts::all) and the core number core[v] of
// every id 0..n; it keeps both by reference. `community(q, k)` returns one
// community (possibly empty), as edge ids: a breadth-first search from q over
// neighbours whose core number is at least k (q itself is not checked). Nodes
// are dequeued in BFS order and each node's adjacency list is walked in list
// order; an edge joins the community when it is first met from its
// earlier-dequeued end. When core[q] >= k the community is the edge set of
// q's connected component in the k-core.
//
// Precondition: 0 <= q <= n.
// Cost: proportional to the community's nodes and their adjacency lists; the
// per-node stamp arrays (8 bytes a node) are allocated by the constructor, so
// that no query pays for them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "coretruss/graph.h"

namespace coretruss {

class KcoreSearch {
   public:
    KcoreSearch(const AdjacencyLists& g, std::span<const int> core);

    std::vector<int> community(int q, int k);

   private:
    void resetStamps();

    const AdjacencyLists& g_;
    std::span<const int> core_;
    // Per-node stamps of the current query: seen (queued) and done (dequeued).
    std::vector<uint32_t> seenStamp_;
    std::vector<uint32_t> doneStamp_;
    uint32_t stamp_ = 0;
    std::vector<int> queue_;
};

}  // namespace coretruss
