// Triangle enumeration on one edge, shared by the bounded truss decomposition
// and the k-truss community search.
//
// forEachTriangle(s, u, v, tie, keep, visit) walks the adjacency list of the end
// of the edge {u, v} whose list is shorter, in list order; when both lists
// have the same length, `tie` names the end that is walked (the two callers
// use different ends, and the search's choice shows in the edge order of its
// communities). Call the walked end x and the other end o. For every entry
// (w, e1) of g[x] with keep(e1) true and w adjacent to o, it calls
// visit(e1, e2), e2 being the edge {o, w}: once per triangle {x, o, w}.
//
// Cost: one edge-map lookup per walked entry that passes `keep`, so
// O(min(deg u, deg v)) lookups. Reads the loaded graph only.
#pragma once

#include "coretruss/graph.h"

namespace coretruss {

// Which end of an edge is walked when both ends have lists of the same length.
enum class TieEnd { Smaller, Larger };

template <class Keep, class Visit>
inline void forEachTriangle(const State& s, int u, int v, TieEnd tie, Keep keep, Visit visit) {
    const int du = s.g.degree(u);
    const int dv = s.g.degree(v);
    const bool walkU = du < dv || (du == dv && (u < v) == (tie == TieEnd::Smaller));
    const int walked = walkU ? u : v;
    const int o = walkU ? v : u;
    for (const endpoint& p : s.g[walked]) {
        if (!keep(p.eid)) continue;
        const int e2 = s.eset.find(o, p.u);
        if (e2 < 0) continue;
        visit(p.eid, e2);
    }
}

}  // namespace coretruss
