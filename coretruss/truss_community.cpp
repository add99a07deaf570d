#include "coretruss/truss_community.h"

#include <algorithm>
#include <vector>

#include "coretruss/truss_triangles.h"

namespace coretruss {

namespace {

// Starts a query's visited marks: a mark is the query's stamp, so starting
// costs nothing once the array exists.
void startStamps(State& s) {
    prepareKtrussSearch(s);
    if (++s.edgeStampNow == 0) {
        std::fill(s.edgeStamp.begin(), s.edgeStamp.end(), 0);
        s.edgeStampNow = 1;
    }
}

// Marks edge e visited; false when it already was.
bool mark(State& s, int e) {
    if (s.edgeStamp[e] == s.edgeStampNow) return false;
    s.edgeStamp[e] = s.edgeStampNow;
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
            s, scanOf(s, ends.u, ends.v),
            [&s, k](int e1) { return s.truss[e1] >= k; },
            [&s, k, &community](int e1, int e2) {
                if (s.truss[e2] < k) return;
                if (mark(s, e1)) community.push_back(e1);
                if (mark(s, e2)) community.push_back(e2);
            });
    }
}

}  // namespace

void prepareKtrussSearch(State& s) {
    if (s.edgeStamp.size() < s.eg.size()) s.edgeStamp.resize(s.eg.size(), 0);
}

void ktrussCommunitySearch(State& s, int id, int k) {
    startStamps(s);
    for (const endpoint& p : s.g[id]) {
        if (s.truss[p.eid] < k || s.edgeStamp[p.eid] == s.edgeStampNow) continue;
        s.comm.emplace_back();
        growCommunity(s, p.eid, k, s.comm.back());
    }
}

}  // namespace coretruss
