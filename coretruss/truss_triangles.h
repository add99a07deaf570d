// Triangle enumeration on one edge for the k-truss community search.
//
// scanOf(g, u, v) picks the end of the edge {u, v} whose adjacency list is
// shorter, the smaller id when both lists have the same length (the choice
// shows in the edge order of the search's communities). Call the picked end x
// and the other end o.
//
// forEachTriangle(es, scan, keep, visit) walks g[x] in list order and, for
// every entry (w, e1) with keep(e1) true and w adjacent to o, calls
// visit(e1, e2), e2 being the edge {o, w} as the edge map `es` of the same
// graph finds it: once per triangle {x, o, w}.
//
// Cost: one edge-map lookup (a binary search) per walked entry that passes
// `keep`, so O(min(deg u, deg v) log maxDegree).
#pragma once

#include <span>

#include "coretruss/graph.h"

namespace coretruss {

// The walked list of an edge and the edge's other end.
struct EdgeScan {
    std::span<const ListEntry> list;
    int other = 0;
};

inline EdgeScan scanOf(const AdjacencyLists& g, int u, int v) {
    const int du = g.degree(u);
    const int dv = g.degree(v);
    const bool walkU = du < dv || (du == dv && u < v);
    return walkU ? EdgeScan{g[u], v} : EdgeScan{g[v], u};
}

template <class Keep, class Visit>
inline void forEachTriangle(const EdgeSet& es, const EdgeScan& scan, Keep keep, Visit visit) {
    for (const ListEntry& en : scan.list) {
        if (!keep(en.eid)) continue;
        const int e2 = es.find(scan.other, en.u);
        if (e2 < 0) continue;
        visit(en.eid, e2);
    }
}

}  // namespace coretruss
