// Edge supports of the loaded graph: the number of triangles on each edge.
//
// countSupports(s) sets s.sup[e] to the number of triangles holding edge e,
// for every edge of s.eg, and s.maxsup to the largest of them (0 for a graph
// without triangles). It reads the degree-ranked lists of s.eset and leaves
// them unchanged.
//
// Cost: every edge oriented towards its higher-ranked end, every triangle
// u < v < w (by rank) found once from its edge (u, v), no hash lookup. Where
// the middle v has at most 16 out entries, marks are set for u's out entries
// and v's are checked against them; otherwise marks are set once for v's and,
// for each in neighbour u of v, u's out entries above v are checked. Time
// O(sum over oriented edges (u, v) of outdeg(v), or of the out entries of u
// above v where outdeg(v) > 16) = O(edges^1.5). Memory: one int per out entry,
// one byte and three ints per node, one int per entry of the longest out list,
// released before returning.
#pragma once

#include "coretruss/graph.h"

namespace coretruss {

void countSupports(State& s);

}  // namespace coretruss
