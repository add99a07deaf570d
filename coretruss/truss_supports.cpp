#include "coretruss/truss_supports.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace coretruss {

// Each triangle is found once, from its lowest-ranked node u: the out ranks
// of u are marked (a bit per rank, and the rank's position), then for every
// out neighbour v of u the out ranks of v are checked against the marks.
// Counts are kept per out position rather than per edge id, so that all three
// increments of a triangle land in the two lists being walked
// (cache-resident) instead of at random edge ids; they are moved to s.sup
// once at the end, in the order of the out entries.
void countSupports(State& s) {
    using Entry = EdgeSet::Entry;
    const EdgeSet& es = s.eset;
    const std::span<const Entry> ent = es.entries();
    const std::span<const int> out = es.outRanks();
    const int nodes = es.nodes();
    std::vector<uint32_t> count(out.size(), 0);
    // The marks: one bit per rank, small enough to stay in cache, and for a
    // set bit the rank's out position, read only on a hit.
    std::vector<uint64_t> marked((static_cast<size_t>(nodes) + 63) / 64, 0);
    std::vector<uint32_t> mark(static_cast<size_t>(nodes), 0);
    for (int r = 0; r < nodes; ++r) {
        const uint32_t first = es.outFirst(r);
        const uint32_t last = es.outLast(r);
        if (last - first < 2) continue;
        for (uint32_t p = first; p < last; ++p) {
            const int w = out[p];
            marked[w >> 6] |= uint64_t{1} << (w & 63);
            mark[w] = p;
        }
        for (uint32_t p = first; p < last; ++p) {
            // The out lists walked next lie at random places: fetch the bounds
            // four neighbours ahead, the lists two ahead.
            if (p + 4 < last) es.prefetchOutStart(out[p + 4]);
            if (p + 2 < last) es.prefetchOutRanks(out[p + 2]);
            const int v = out[p];
            uint32_t found = 0;
            for (uint32_t q = es.outFirst(v), qe = es.outLast(v); q < qe; ++q) {
                const int w = out[q];
                if (!((marked[w >> 6] >> (w & 63)) & 1)) continue;
                ++found;
                ++count[q];
                ++count[mark[w]];
            }
            count[p] += found;
        }
        for (uint32_t p = first; p < last; ++p) marked[out[p] >> 6] = 0;
    }
    s.maxsup = 0;
    for (int r = 0; r < nodes; ++r) {
        const Entry* outEntry = ent.data() + es.outBegin(r);
        for (uint32_t p = es.outFirst(r), pe = es.outLast(r); p < pe; ++p) {
            const int c = static_cast<int>(count[p]);
            s.sup[(outEntry++)->eid] = c;
            s.maxsup = std::max(s.maxsup, c);
        }
    }
}

}  // namespace coretruss
