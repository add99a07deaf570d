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
    uint32_t total = 0;
    for (int r = 0; r < nodes; ++r) {
        bounds_[r].begin = total;
        total += g.degree(nodeOf[r]);
    }
    bounds_[nodes] = {total, total};
    entries_.resize(total);
    std::vector<int>().swap(nodeOf);
    fillLists(g);

    for (int r = 0; r < nodes; ++r) {
        const Entry* first = entries_.data() + begin(r);
        const Entry* last = entries_.data() + end(r);
        bounds_[r].outBegin = static_cast<uint32_t>(
            std::partition_point(first, last, [r](const Entry& e) { return e.rank < r; }) -
            entries_.data());
    }
    outStart_.resize(static_cast<size_t>(nodes) + 1);
    outRanks_.resize(static_cast<size_t>(edges));
    uint32_t at = 0;
    for (int r = 0; r < nodes; ++r) {
        outStart_[r] = at;
        for (uint32_t p = outBegin(r); p < end(r); ++p) outRanks_[at++] = entries_[p].rank;
    }
    outStart_[nodes] = at;
}

void EdgeSet::fillLists(const AdjacencyLists& g) {
    const int nodes = static_cast<int>(rank_.size());
    // Lists filled by a transpose: the nodes are visited by ascending rank and
    // each one's rank is appended to the list of every neighbour, so every list
    // comes out sorted with no sort, each g[w] read in one run.
    std::vector<int> nodeOf(nodes);
    std::vector<uint32_t> next(nodes);  // by node id: where its list is written next
    for (int x = 0; x < nodes; ++x) {
        nodeOf[rank_[x]] = x;
        next[x] = bounds_[rank_[x]].begin;
    }
    for (int r = 0; r < nodes; ++r)
        for (const ListEntry& en : g[nodeOf[r]]) entries_[next[en.u]++] = {r, en.eid};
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
