#include "coretruss/edge_set.h"

#include <algorithm>

#include "coretruss/graph.h"

namespace coretruss {

void EdgeSet::build(const AdjacencyLists& g, int edges) {
    count_ = edges;
    const int nodes = g.size();
    // Counting sort by degree; ids ascending within one degree.
    int dmax = 0;
    for (int x = 0; x < nodes; ++x) dmax = std::max(dmax, g.degree(x));
    std::vector<uint32_t> byDegree(static_cast<size_t>(dmax) + 2, 0);
    for (int x = 0; x < nodes; ++x) ++byDegree[g.degree(x) + 1];
    for (size_t d = 1; d < byDegree.size(); ++d) byDegree[d] += byDegree[d - 1];
    rank_.resize(nodes);
    std::vector<int> nodeOf(nodes);
    for (int x = 0; x < nodes; ++x) {
        const int r = static_cast<int>(byDegree[g.degree(x)]++);
        rank_[x] = r;
        nodeOf[r] = x;
    }
    std::vector<uint32_t>().swap(byDegree);

    bounds_.resize(static_cast<size_t>(nodes) + 1);
    std::vector<uint32_t> fill(nodes);
    uint32_t total = 0;
    for (int r = 0; r < nodes; ++r) {
        bounds_[r].begin = fill[r] = total;
        total += g.degree(nodeOf[r]);
    }
    bounds_[nodes] = {total, total};
    entries_.resize(total);
    // Walking the nodes in rank order appends to every list in rank order.
    for (int r = 0; r < nodes; ++r)
        for (const endpoint& en : g[nodeOf[r]]) entries_[fill[rank_[en.u]]++] = {r, en.eid};

    for (int r = 0; r < nodes; ++r) {
        const Entry* first = entries_.data() + begin(r);
        const Entry* last = entries_.data() + end(r);
        bounds_[r].outBegin = static_cast<uint32_t>(
            std::partition_point(first, last, [r](const Entry& e) { return e.rank < r; }) -
            entries_.data());
    }
}

int EdgeSet::find(int a, int b) const {
    const unsigned size = static_cast<unsigned>(rank_.size());
    if (static_cast<unsigned>(a) >= size || static_cast<unsigned>(b) >= size) return -1;
    int lo = rank_[a];
    int hi = rank_[b];
    if (lo > hi) std::swap(lo, hi);
    const Entry* first = entries_.data() + outBegin(lo);
    const Entry* last = entries_.data() + end(lo);
    const Entry* at =
        std::lower_bound(first, last, hi, [](const Entry& e, int r) { return e.rank < r; });
    if (at == last || at->rank != hi) return -1;
    return at->eid & kIdMask;
}

}  // namespace coretruss
