#include "coretruss/truss_community.h"

#include "coretruss/truss_triangles.h"

namespace coretruss {

namespace {

// Marks edge e visited; false when it already was.
bool mark(EdgeValues& marks, int e) {
    if (marks[e] < 0) return false;
    marks[e] = -1;
    return true;
}

// Grows the community that starts at edge `first`. The community's edge list
// doubles as the queue, since edges are listed in the order they are dequeued.
void growCommunity(const Graph& graph, std::span<const int> truss, EdgeValues& marks, int first,
                   int k, std::vector<int>& community) {
    mark(marks, first);
    community.push_back(first);
    for (size_t head = 0; head < community.size(); ++head) {
        const EdgeEnds ends = graph.edges[community[head]];
        forEachTriangle(
            graph.edgeMap, scanOf(graph.adjacency, ends.u, ends.v),
            [truss, k](int e1) { return truss[e1] >= k; },
            [truss, k, &marks, &community](int e1, int e2) {
                if (truss[e2] < k) return;
                if (mark(marks, e1)) community.push_back(e1);
                if (mark(marks, e2)) community.push_back(e2);
            });
    }
}

}  // namespace

TrussCommunitySearch::TrussCommunitySearch(const Graph& graph) : graph_(graph) {
    marks_.allocateZeroed(graph.edges.size());
}

std::vector<std::vector<int>> TrussCommunitySearch::around(std::span<const int> truss, int id,
                                                           int k) {
    std::vector<std::vector<int>> communities;
    for (const ListEntry& p : graph_.adjacency[id]) {
        if (truss[p.eid] < k || marks_[p.eid] < 0) continue;
        communities.emplace_back();
        growCommunity(graph_, truss, marks_, p.eid, k, communities.back());
    }
    for (const std::vector<int>& community : communities)
        for (const int e : community) marks_[e] = 0;
    return communities;
}

}  // namespace coretruss
