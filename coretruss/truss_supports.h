// Edge supports of a loaded graph: the number of triangles on each edge.
//
// countOutSupports(es) gives the support of every out position p of the edge
// map es (the edge of the out entry at outBegin(r) + i, where p = outFirst(r)
// + i), in one array of four bytes an edge on large pages (it is updated at
// random); largestSupport gives their maximum (0 if empty) in one pass. The
// count reads the degree-ranked lists of es and leaves them unchanged.
//
// Cost: every edge oriented towards its higher-ranked end, every triangle
// u < v < w (by rank) found once from its edge (u, v), no hash lookup. Where
// the middle v has at most 16 out entries, marks are set for u's out entries
// and v's are checked against them; otherwise marks are set once for v's and,
// for each in neighbour u of v, u's out entries above v are checked. Time
// O(sum over oriented edges (u, v) of outdeg(v), or of the out entries of u
// above v where outdeg(v) > 16) = O(edges^1.5). Memory besides the result:
// one byte and three ints per node, one int per entry of the longest out
// list, released before returning.
#pragma once

#include <cstdint>
#include <vector>

#include "coretruss/edge_set.h"
#include "coretruss/huge_pages.h"

namespace coretruss {

using OutSupports = std::vector<uint32_t, OnHugePages<uint32_t>>;
OutSupports countOutSupports(const EdgeSet& es);
int largestSupport(const OutSupports& count);

}  // namespace coretruss
