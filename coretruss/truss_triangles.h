// Triangle enumeration on one edge, shared by the bounded truss decomposition
// and the k-truss community search.
//
// scanOf(s, u, v, tie) picks the end of the edge {u, v} whose adjacency list
// is shorter; when both lists have the same length, `tie` names the end taken
// (the two callers use different ends, and the search's choice shows in the
// edge order of its communities). Call the picked end x and the other end o.
//
// forEachTriangle(s, scan, next, keep, visit) walks g[x] in list order and,
// for every entry (w, e1) with keep(e1) true and w adjacent to o, calls
// visit(e1, e2), e2 being the edge {o, w}: once per triangle {x, o, w}.
//
// Cost: one edge-map lookup per walked entry that passes `keep`, so
// O(min(deg u, deg v)) lookups. On large graphs every lookup misses the cache,
// so the walk asks the edge map to prefetch kLookupsAhead lookups ahead,
// running on into the list of `next` (the edge the caller scans afterwards,
// or an empty EdgeScan) so that the pipeline stays full across short lists.
#pragma once

#include <cstddef>
#include <span>

#include "coretruss/graph.h"

namespace coretruss {

// Which end of an edge is walked when both ends have lists of the same length.
enum class TieEnd { Smaller, Larger };

// The walked list of an edge and the edge's other end.
struct EdgeScan {
    std::span<const endpoint> list;
    int other = 0;
};

// How many lookups ahead of the current one are prefetched.
inline constexpr size_t kLookupsAhead = 16;

inline EdgeScan scanOf(const State& s, int u, int v, TieEnd tie) {
    const int du = s.g.degree(u);
    const int dv = s.g.degree(v);
    const bool walkU = du < dv || (du == dv && (u < v) == (tie == TieEnd::Smaller));
    return walkU ? EdgeScan{s.g[u], v} : EdgeScan{s.g[v], u};
}

template <class Keep, class Visit>
inline void forEachTriangle(const State& s, const EdgeScan& scan, const EdgeScan& next, Keep keep,
                            Visit visit) {
    const std::span<const endpoint> list = scan.list;
    const size_t len = list.size();
    const int o = scan.other;
    // Starts loading lookup number i of this walk, running on into `next`.
    auto prefetch = [&](size_t i) {
        if (i < len) {
            s.eset.prefetch(o, list[i].u);
        } else if (i - len < next.list.size()) {
            s.eset.prefetch(next.other, next.list[i - len].u);
        }
    };
    for (size_t i = 0; i < kLookupsAhead; ++i) prefetch(i);
    for (size_t j = 0; j < len; ++j) {
        prefetch(j + kLookupsAhead);
        if (!keep(list[j].eid)) continue;
        const int e2 = s.eset.find(o, list[j].u);
        if (e2 < 0) continue;
        visit(list[j].eid, e2);
    }
}

}  // namespace coretruss
