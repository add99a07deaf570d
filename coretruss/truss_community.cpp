#include "coretruss/truss_community.h"

#include <vector>

#include "coretruss/truss_triangles.h"

namespace coretruss {

namespace {

// Visited marks live in s.sup, which holds 0 when loaded and which the
// decomposition leaves as it was or as working values of no further use, all
// non-negative: a negative entry marks a visited edge. The search sets visited entries back to 0
// before it returns, so that every search finds sup without marks.
bool visited(const State& s, int e) { return s.sup[e] < 0; }

// Marks edge e visited; false when it already was.
bool mark(State& s, int e) {
    if (s.sup[e] < 0) return false;
    s.sup[e] = -1;
    return true;
}

// Grows the community that starts at edge `first`. The community's edge list
// doubles as the queue, since edges are listed in the order they are dequeued.
void growCommunity(State& s, int first, int k, std::vector<int>& community) {
    mark(s, first);
    community.push_back(first);
    for (size_t head = 0; head < community.size(); ++head) {
        const edgepair ends = s.eg[community[head]];
        forEachTriangle(
            s, scanOf(s, ends.u, ends.v), [&s, k](int e1) { return s.truss[e1] >= k; },
            [&s, k, &community](int e1, int e2) {
                if (s.truss[e2] < k) return;
                if (mark(s, e1)) community.push_back(e1);
                if (mark(s, e2)) community.push_back(e2);
            });
    }
}

}  // namespace

void ktrussCommunitySearch(State& s, int id, int k) {
    const size_t before = s.comm.size();
    for (const endpoint& p : s.g[id]) {
        if (s.truss[p.eid] < k || visited(s, p.eid)) continue;
        s.comm.emplace_back();
        growCommunity(s, p.eid, k, s.comm.back());
    }
    for (size_t c = before; c < s.comm.size(); ++c)
        for (const int e : s.comm[c]) s.sup[e] = 0;
}

}  // namespace coretruss
