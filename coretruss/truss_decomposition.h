// Truss decomposition bounded by k.
//
// truss_decompostion_K(s, k) peels the loaded graph level by level, lowest
// support first, and stops once every edge of trussness at most k is peeled.
// The trussness of an edge is the largest j such that the edge lies in the
// j-truss (the largest subgraph whose every edge is in at least j - 2
// triangles of the subgraph); it is at least 2 for every edge.
//
// Precondition: the graph is loaded and s.truss[e] == k for every edge e (the
// caller resets it before each query).
// On return, for every edge e of trussness t:
//   t <= k:  s.truss[e] == t and s.del[e] == 1;
//   t >  k:  s.truss[e] == k (untouched) and s.del[e] == 0;
// so s.truss[e] >= k holds exactly for the edges of the k-truss. k <= 1 peels
// nothing. s.sup holds working values only; s.maxsup is the largest support.
// s.del is allocated here; the caller releases it after the query.
//
// Cost: every support count walks the shorter list of its edge with one
// edge-map lookup per entry, and so does every removal: O(sum over edges of
// min degree) lookups for the counts, at most as many again for the peeling.
// Memory: del (one byte an edge), and during the call two int arrays of the
// edge count and one of maxsup + 2 for the support bins.
#pragma once

#include "coretruss/graph.h"

namespace coretruss {

void truss_decompostion_K(State& s, int k);

}  // namespace coretruss
