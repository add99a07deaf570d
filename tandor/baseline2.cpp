#include "tandor/baseline2.h"

#include <algorithm>

#include "tandor/cliques.h"

namespace tandor {

namespace {

// Adds one clique's forward sweep to `touched`: every clique e > i that shares
// a node with clique i, once, in order of first discovery, with cnt[e] the
// number of shared nodes. `cursor[v]` is the position of clique i in v's list
// (cliques are swept in ascending order, so it only moves forward).
void sweepClique(const CliqueList& list, const NodeCliqueLists& node2clique, int i,
                 std::vector<int>& cursor, std::vector<int>& cnt, std::vector<int>& touched) {
    for (int v : list[i]) {
        auto holding = node2clique[v];
        for (size_t k = size_t(cursor[v]++) + 1; k < holding.size(); ++k) {
            int e = holding[k];
            if (cnt[e]++ == 0) touched.push_back(e);
        }
    }
}

}  // namespace

void buildCliqueAdjacency(BaselineState& state, uint64_t memoryBudget) {
    const CliqueList& cliques = state.cliques;
    const NodeCliqueLists& node2clique = state.node2clique;
    size_t c = cliques.size();
    // Count pass first, so that every list is sized once.
    std::vector<size_t> degree = sharingDegrees(state);
    uint64_t entries = 0;
    for (size_t d : degree) entries += d;
    uint64_t pairs = entries / 2;
    uint64_t need = kBytesPerClique * c + 16 * pairs;
    if (need > memoryBudget) memoryShortage("mode b2", need, pairs, memoryBudget);

    // Fill pass: overlaps are the shared-node counts of the sweep. Both ends
    // of each pair are appended as it is found, so list x holds the lower ids
    // that found x (ascending) and then the cliques x found itself. The
    // weights follow the same row starts and fill order as the lists.
    state.dgraph.clear();
    common::CsrBuilder<int> lists(c);
    for (size_t x = 0; x < c; ++x) lists.countMany(x, degree[x]);
    lists.startFill();
    std::vector<size_t> fill(c);
    for (size_t x = 0, start = 0; x < c; start += degree[x++]) fill[x] = start;
    std::vector<size_t>().swap(degree);
    std::vector<int>& weight = state.weight;
    weight.assign(entries, 0);
    std::vector<int> cursor(node2clique.size(), 0), cnt(c, 0), touched;
    for (size_t h = 0; h < c; ++h) {
        sweepClique(cliques, node2clique, int(h), cursor, cnt, touched);
        for (int u : touched) {
            lists.fill(h, u);
            lists.fill(size_t(u), int(h));
            weight[fill[h]++] = weight[fill[u]++] = cnt[u];
            cnt[u] = 0;
        }
        touched.clear();
    }
    state.dgraph = lists.finish();
}

uint64_t cliqueAdjacencyBytes(const BaselineState& state) {
    return 8 * uint64_t(state.node2clique.values().size()) +
           8 * uint64_t(state.dgraph.values().size());
}

bool communityHoldsQuery(BaselineState& state, int pivot, int t, std::set<int>& query) {
    const CliqueList& cliques = state.cliques;
    const NodeCliqueLists& node2clique = state.node2clique;
    std::vector<uint32_t>& vcomputed = state.vcomputed;
    std::vector<uint32_t>& kcpc = state.kcpc;
    std::vector<int>& vq = state.vq;
    size_t c = state.dgraph.size();
    if (vcomputed.size() != c || kcpc.size() != node2clique.size() ||
        state.walkStamp == UINT32_MAX) {
        vcomputed.assign(c, 0);
        vq.assign(c, 0);
        kcpc.assign(node2clique.size(), 0);
        state.walkStamp = 0;
    }
    if (pivot < 0 || size_t(pivot) >= node2clique.size()) return false;
    const std::span<const size_t> start = state.dgraph.offsets();
    const std::span<const int> items = state.dgraph.values();
    const std::vector<int>& weight = state.weight;
    for (int s : node2clique[pivot]) {
        uint32_t stamp = ++state.walkStamp;
        auto take = [&](int clique) {
            for (int v : cliques[clique]) kcpc[v] = stamp;
        };
        take(s);
        if (cliques[s].size() > size_t(t)) {
            vq[0] = s;
            vcomputed[s] = stamp;
            size_t head = 0, tail = 1;
            while (head < tail) {
                int cur = vq[head++];
                for (size_t m = start[cur]; m < start[cur + 1]; ++m) {
                    int g = items[m];
                    if (vcomputed[g] != stamp && weight[m] >= t) {
                        vq[tail++] = g;
                        vcomputed[g] = stamp;
                        take(g);
                    }
                }
            }
        }
        bool all = std::all_of(query.begin(), query.end(), [&](int q) {
            return q >= 0 && size_t(q) < kcpc.size() && kcpc[q] == stamp;
        });
        if (all) return true;
    }
    return false;
}

int findThreshold(BaselineState& state, std::set<int>& query, uint64_t maxCliqueSize) {
    int pivot = 0;
    size_t fewest = 10000000;
    for (int q : query) {
        if (state.node2clique[q].size() < fewest) {
            pivot = q;
            fewest = state.node2clique[q].size();
        }
    }
    int lo = 1, hi = int(maxCliqueSize);
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (communityHoldsQuery(state, pivot, mid, query))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return hi;
}

}  // namespace tandor
