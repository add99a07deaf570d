// k-core community search from stored core numbers.
//
// `kcoreCommunitySearch(s, q, k)` appends one community (possibly empty) to
// s.comm: a breadth-first search from q over neighbours whose core number is
// at least k (q itself is not checked). Nodes are dequeued in BFS order and
// each node's adjacency list is walked in list order; an edge joins the
// community when it is first met from its earlier-dequeued end. When
// coreness[q] >= k the community is the edge set of q's connected component
// in the k-core.
//
// Preconditions: s loaded, s.coreness filled for ids 0..n, 0 <= q <= n.
// Cost: proportional to the community's nodes and their adjacency lists; the
// per-node stamp arrays are allocated once, by `prepareKcoreSearch` or else
// on the first query.
#pragma once

#include "coretruss/graph.h"

namespace coretruss {

void kcoreCommunitySearch(State& s, int q, int k);

// Allocates the search's per-node stamps (O(n)), so that no query pays for them.
void prepareKcoreSearch(State& s);

}  // namespace coretruss
