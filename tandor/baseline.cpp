#include "tandor/baseline.h"

#include <algorithm>

#include "common/memory_budget.h"
#include "tandor/cliques.h"

namespace tandor {

namespace {

// The part of clique i's forward sweep that threshold t >= 1 (t <= |i|) can
// use: every clique e > i sharing at least t nodes with i ends in `touched`,
// in the order sweepClique would first find it, with cnt[e] the overlap;
// cliques sharing fewer may be there too, with cnt[e] below t. The first node
// of i that such an e holds is among i's first |i| - t + 1 nodes, so only
// those nodes discover cliques; the last t - 1 nodes only add to the overlaps
// of the discovered ones, by walking their own lists or by being looked up in
// each discovered clique, whichever reads fewer entries.
void sweepAtThreshold(const CliqueList& list, const NodeCliqueLists& node2clique, int i, int t,
                      std::vector<int>& cursor, std::vector<int>& cnt, std::vector<int>& touched) {
    const std::span<const int> nodes = list[i];
    const size_t prefix = nodes.size() - size_t(t) + 1;
    for (size_t a = 0; a < prefix; ++a) {
        int v = nodes[a];
        auto holding = node2clique[v];
        for (size_t k = size_t(cursor[v]++) + 1; k < holding.size(); ++k) {
            int e = holding[k];
            if (cnt[e]++ == 0) touched.push_back(e);
        }
    }
    size_t walk = 0;
    for (size_t a = prefix; a < nodes.size(); ++a)
        walk += node2clique[nodes[a]].size() - size_t(cursor[nodes[a]]) - 1;
    // A lookup is a binary search over at most a few dozen nodes.
    if (walk <= 4 * touched.size() * size_t(t - 1)) {
        for (size_t a = prefix; a < nodes.size(); ++a) {
            int v = nodes[a];
            auto holding = node2clique[v];
            for (size_t k = size_t(cursor[v]++) + 1; k < holding.size(); ++k)
                if (cnt[holding[k]] > 0) ++cnt[holding[k]];
        }
        return;
    }
    for (int e : touched) {
        const std::span<const int> other = list[e];
        for (size_t a = prefix; a < nodes.size(); ++a)
            cnt[e] += std::binary_search(other.begin(), other.end(), nodes[a]);
    }
    for (size_t a = prefix; a < nodes.size(); ++a) ++cursor[nodes[a]];
}

// Lays out pair lists so that list x holds, in order, the lower ids i < x that
// found x (ascending i) and then the cliques x found itself: exactly the order
// in which appending both ends of each pair during the sweep would leave them.
common::Csr<int> fillPairLists(const std::vector<uint32_t>& degree,
                               const std::vector<size_t>& forwardStart,
                               const std::vector<int>& forward) {
    size_t c = degree.size();
    common::CsrBuilder<int> lists(c);
    for (size_t x = 0; x < c; ++x) lists.countMany(x, degree[x]);
    lists.startFill();
    for (size_t i = 0; i < c; ++i) {
        for (size_t k = forwardStart[i]; k < forwardStart[i + 1]; ++k) {
            int e = forward[k];
            lists.fill(i, e);
            lists.fill(size_t(e), int(i));
        }
    }
    return lists.finish();
}

// Ids of the communities in `result` that hold every node of `query`, ascending.
std::vector<int> holdingCommunities(const BaselineState& state, const std::set<int>& query) {
    const std::vector<std::vector<int>>& result = state.result;
    const NodeCliqueLists& node2clique = state.node2clique;
    std::vector<int> hits;
    if (query.empty()) {
        for (size_t k = 0; k < result.size(); ++k) hits.push_back(int(k));
        return hits;
    }
    // Every community holding a node contains one of that node's cliques, so
    // the candidates are the communities of the cliques of the rarest node.
    int rare = *query.begin();
    for (int q : query)
        if (node2clique[q].size() < node2clique[rare].size()) rare = q;
    std::vector<int> candidates;
    for (int c : node2clique[rare])
        if (state.cliqueCommunity[c] >= 0) candidates.push_back(state.cliqueCommunity[c]);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (int k : candidates) {
        const std::vector<int>& nodes = result[k];
        bool all = std::all_of(query.begin(), query.end(), [&](int q) {
            return std::binary_search(nodes.begin(), nodes.end(), q);
        });
        if (all) hits.push_back(k);
    }
    return hits;
}

}  // namespace

void detectKCPC(BaselineState& state, int t) {
    const CliqueList& list = state.cliques;
    const NodeCliqueLists& node2clique = state.node2clique;
    std::vector<std::vector<int>>& result = state.result;
    std::vector<int>& cliqueCommunity = state.cliqueCommunity;
    size_t c = list.size();
    result.clear();
    // The last threshold's clique graph goes before the new one is built, so
    // that the two never take memory together.
    state.graph.clear();
    state.lastThreshold = t;

    // Forward sweep: for each clique i, the cliques e > i sharing at least t of
    // its nodes. A clique with fewer than t nodes can share t with nothing.
    std::vector<int> cursor(node2clique.size(), 0), cnt(c, 0), touched, forward;
    std::vector<size_t> forwardStart;
    std::vector<uint32_t> degree(c, 0);  // a clique's pairs number fewer than its int ids
    forwardStart.reserve(c + 1);
    for (size_t i = 0; i < c; ++i) {
        forwardStart.push_back(forward.size());
        // The nodes of a clique are scattered: their cursors and list starts
        // are requested a few cliques ahead, so the misses overlap.
        if (i + 4 < c)
            for (int v : list[i + 4]) {
                __builtin_prefetch(&cursor[v]);
                __builtin_prefetch(node2clique.offsets().data() + v);
            }
        if (list[i].size() < size_t(t)) {
            for (int v : list[i]) ++cursor[v];
            continue;
        }
        sweepAtThreshold(list, node2clique, int(i), t, cursor, cnt, touched);
        for (int e : touched) {
            if (cnt[e] >= t) {
                forward.push_back(e);
                ++degree[i];
                ++degree[e];
            }
            cnt[e] = 0;
        }
        touched.clear();
    }
    forwardStart.push_back(forward.size());
    state.graph = fillPairLists(degree, forwardStart, forward);
    const common::Csr<int>& graph = state.graph;

    // Breadth-first over the clique graph from every unvisited clique in
    // ascending order; a lone clique counts only with more than t nodes.
    cliqueCommunity.assign(c, -1);
    // Visited bits beside the community ids: the walk tests one bit per
    // clique-graph entry, from an array 32 times smaller.
    std::vector<uint64_t> taken((c + 63) / 64, 0);
    std::vector<int> queue(c), nodeMark(node2clique.size(), -1);
    for (size_t s = 0; s < c; ++s) {
        if (cliqueCommunity[s] >= 0) continue;
        if (graph[s].empty() && list[s].size() <= size_t(t)) continue;
        int id = int(result.size());
        std::vector<int> nodes;
        size_t head = 0, tail = 0;
        auto take = [&](int clique) {
            taken[unsigned(clique) >> 6] |= uint64_t(1) << (clique & 63);
            cliqueCommunity[clique] = id;
            queue[tail++] = clique;
            for (int v : list[clique])
                if (nodeMark[v] != id) {
                    nodeMark[v] = id;
                    nodes.push_back(v);
                }
        };
        take(int(s));
        while (head < tail)
            for (int g : graph[queue[head++]])
                if (!((taken[unsigned(g) >> 6] >> (g & 63)) & 1)) take(g);
        std::sort(nodes.begin(), nodes.end());
        result.push_back(std::move(nodes));
    }
}

BaselineAnswer answerQuery(BaselineState& state, const std::set<int>& query,
                           uint64_t maxCliqueSize) {
    int lo = 1, hi = int(maxCliqueSize), best = 0;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        detectKCPC(state, mid);
        if (!holdingCommunities(state, query).empty()) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    BaselineAnswer answer;
    if (best > 0) {
        if (state.lastThreshold != best) detectKCPC(state, best);
        std::vector<int> hits = holdingCommunities(state, query);
        answer.K = best;
        answer.count = int(hits.size());
        if (!hits.empty()) answer.community = state.result[hits[0]];
    }
    return answer;
}

BaselineAnswer baseline(BaselineState& state, std::set<int>& query, std::string dir) {
    uint64_t maxCliqueSize = 0;
    loadCliques(state, dir, std::span<const std::set<int>>(&query, 1), maxCliqueSize);
    requirePairMemory(state, 16, common::availableMemory(), "mode b");
    return answerQuery(state, query, maxCliqueSize);
}

}  // namespace tandor
