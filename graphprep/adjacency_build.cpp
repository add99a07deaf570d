#include "graphprep/adjacency_build.h"

#include <cstdint>
#include <utility>

namespace {

// Both directions of every edge, grouped by source in edge order; releases the edge blocks.
std::vector<int> bucketBySource(std::vector<std::vector<EdgeList::Edge>>& blocks,
                                const std::vector<int64_t>& offsets) {
    std::vector<int> lists(static_cast<size_t>(offsets.back()));
    std::vector<int64_t> cursor(offsets.begin(), offsets.end() - 1);
    for (auto& block : blocks) {
        for (auto [u, v] : block) {
            lists[cursor[u]++] = v;
            lists[cursor[v]++] = u;
        }
        std::vector<EdgeList::Edge>().swap(block);
    }
    return lists;
}

// The same lists, each ascending: walking sources w in order appends w to the list of each x it
// points to, and the relation is symmetric, so list x receives exactly its own entries, sorted.
std::vector<int> sortBySweep(const std::vector<int>& lists, const std::vector<int64_t>& offsets) {
    std::vector<int> sorted(lists.size());
    std::vector<int64_t> cursor(offsets.begin(), offsets.end() - 1);
    int n = static_cast<int>(offsets.size() - 1);
    for (int w = 0; w < n; ++w)
        for (int64_t i = offsets[w]; i < offsets[w + 1]; ++i) sorted[cursor[lists[i]]++] = w;
    return sorted;
}

// Drops repeats inside each ascending list, moving the lists down in place; rewrites offsets.
void dropRepeats(std::vector<int>& lists, std::vector<int64_t>& offsets) {
    int n = static_cast<int>(offsets.size() - 1);
    int64_t write = 0;
    int64_t readBegin = 0;
    for (int u = 0; u < n; ++u) {
        int64_t readEnd = offsets[u + 1];
        offsets[u] = write;
        for (int64_t i = readBegin; i < readEnd; ++i)
            if (i == readBegin || lists[i] != lists[i - 1]) lists[write++] = lists[i];
        readBegin = readEnd;
    }
    offsets[n] = write;
    lists.resize(static_cast<size_t>(write));
}

}  // namespace

Adjacency buildAdjacency(EdgeList&& edges, int n) {
    Adjacency g;
    g.n = n;
    g.offsets.assign(static_cast<size_t>(n) + 1, 0);
    for (const auto& block : edges.blocks_)
        for (auto [u, v] : block) {
            ++g.offsets[u + 1];
            ++g.offsets[v + 1];
        }
    for (int u = 0; u < n; ++u) g.offsets[u + 1] += g.offsets[u];

    std::vector<int> unsorted = bucketBySource(edges.blocks_, g.offsets);
    edges.blocks_.clear();
    edges.size_ = 0;
    g.neighbours = sortBySweep(unsorted, g.offsets);
    std::vector<int>().swap(unsorted);
    dropRepeats(g.neighbours, g.offsets);
    g.m = static_cast<long long>(g.offsets[n]);
    return g;
}
