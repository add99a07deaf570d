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

#include <cstdint>
#include <vector>

#include "coretruss/graph.h"
#include "coretruss/huge_pages.h"

namespace coretruss {

void countSupports(State& s);

// The count in two steps, for a caller that keeps supports its own way:
// countOutSupports gives the support of every out position p of es (the edge
// of the out entry at outBegin(r) + i, where p = outFirst(r) + i), with the
// time and scratch memory above besides its result (four bytes an edge, on
// large pages: it is updated at random); largestSupport gives their maximum
// (0 if empty) in one pass; supportsById writes sup[edge id] from them in one
// pass over the out entries, each count converted to T.
using OutSupports = std::vector<uint32_t, OnHugePages<uint32_t>>;
OutSupports countOutSupports(const EdgeSet& es);
int largestSupport(const OutSupports& count);

template <class T>
void supportsById(const EdgeSet& es, const OutSupports& count, T* sup) {
    const EdgeSet::Entry* ent = es.entries().data();
    for (int r = 0; r < es.nodes(); ++r) {
        const EdgeSet::Entry* outEntry = ent + es.outBegin(r);
        for (uint32_t p = es.outFirst(r), pe = es.outLast(r); p < pe; ++p)
            sup[(outEntry++)->eid] = static_cast<T>(count[p]);
    }
}

}  // namespace coretruss
