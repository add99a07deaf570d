// Edge supports of the loaded graph: the number of triangles on each edge.
//
// countSupports(s) sets s.sup[e] to the number of triangles holding edge e,
// for every edge of s.eg, and s.maxsup to the largest of them (0 for a graph
// without triangles). It reads the degree-ranked lists of s.eset and leaves
// them unchanged.
//
// Cost: every edge oriented towards its higher-ranked end; for each node u
// and out neighbour v, the out entries of v are checked against marks set
// for those of u: O(sum over oriented edges (u, v) of outdeg(v)) = O(edges^1.5),
// no hash lookup. Memory: one int per out entry, one bit and one int per node,
// released before returning.
#pragma once

#include "coretruss/graph.h"

namespace coretruss {

void countSupports(State& s);

}  // namespace coretruss
