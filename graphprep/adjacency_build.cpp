#include "graphprep/adjacency_build.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace graphprep {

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

// Sorts every list ascending in place; each list is contiguous, so this stays in cache.
void sortLists(std::vector<int>& lists, const std::vector<int64_t>& offsets) {
    for (size_t u = 0; u + 1 < offsets.size(); ++u)
        std::sort(lists.begin() + offsets[u], lists.begin() + offsets[u + 1]);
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

    g.neighbours = bucketBySource(edges.blocks_, g.offsets);
    edges.blocks_.clear();
    edges.size_ = 0;
    sortLists(g.neighbours, g.offsets);
    dropRepeats(g.neighbours, g.offsets);
    g.m = static_cast<long long>(g.offsets[n]);
    return g;
}

}  // namespace graphprep
