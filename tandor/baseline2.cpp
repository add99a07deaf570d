#include "tandor/baseline2.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "common/memory_budget.h"
#include "tandor/cliques.h"
#include "tandor/timing.h"

namespace tandor {

FlatLists dgraph;
std::vector<int> weight;

namespace {

// Walk scratch of isInKCPCCAG. A clique is visited, and a node is in the
// current community, when its entry equals the current walk's stamp; a new
// stamp clears both in constant time.
std::vector<uint32_t> vcomputed;
std::vector<uint32_t> kcpc;
std::vector<int> vq;
uint32_t walkStamp = 0;

// Adds one clique's forward sweep to `touched`: every clique e > i that shares
// a node with clique i, once, in order of first discovery, with cnt[e] the
// number of shared nodes. `cursor[v]` is the position of clique i in v's list
// (cliques are swept in ascending order, so it only moves forward).
void sweepClique(const CliqueList& list, int i, std::vector<int>& cursor, std::vector<int>& cnt,
                 std::vector<int>& touched) {
    for (int v : list[i]) {
        auto holding = node2clique[v];
        for (size_t k = size_t(cursor[v]++) + 1; k < holding.size(); ++k) {
            int e = holding[k];
            if (cnt[e]++ == 0) touched.push_back(e);
        }
    }
}

}  // namespace

void buildCliqueAdjacency(uint64_t memoryBudget) {
    size_t c = cliques.size();
    // Count pass first, so that every list is sized once.
    std::vector<size_t> degree = sharingDegrees();
    uint64_t entries = 0;
    for (size_t d : degree) entries += d;
    uint64_t pairs = entries / 2;
    uint64_t need = kBytesPerClique * c + 16 * pairs;
    if (need > memoryBudget) memoryShortage("mode b2", need, pairs, memoryBudget);

    // Fill pass: overlaps are the shared-node counts of the sweep. Both ends
    // of each pair are appended as it is found, so list x holds the lower ids
    // that found x (ascending) and then the cliques x found itself.
    dgraph.start.assign(c + 1, 0);
    for (size_t x = 0; x < c; ++x) dgraph.start[x + 1] = dgraph.start[x] + degree[x];
    dgraph.items.assign(entries, 0);
    weight.assign(entries, 0);
    std::vector<size_t> fill(dgraph.start.begin(), dgraph.start.end() - 1);
    std::vector<int> cursor(node2clique.size(), 0), cnt(c, 0), touched;
    for (size_t h = 0; h < c; ++h) {
        sweepClique(cliques, int(h), cursor, cnt, touched);
        for (int u : touched) {
            size_t a = fill[h]++, b = fill[u]++;
            dgraph.items[a] = u;
            dgraph.items[b] = int(h);
            weight[a] = weight[b] = cnt[u];
            cnt[u] = 0;
        }
        touched.clear();
    }
}

bool isInKCPCCAG(int pivot, int t, std::set<int>& query) {
    size_t c = dgraph.size();
    if (vcomputed.size() != c || kcpc.size() != node2clique.size() || walkStamp == UINT32_MAX) {
        vcomputed.assign(c, 0);
        vq.assign(c, 0);
        kcpc.assign(node2clique.size(), 0);
        walkStamp = 0;
    }
    if (pivot < 0 || size_t(pivot) >= node2clique.size()) return false;
    for (int s : node2clique[pivot]) {
        uint32_t stamp = ++walkStamp;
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
                for (size_t m = dgraph.start[cur]; m < dgraph.start[cur + 1]; ++m) {
                    int g = dgraph.items[m];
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

int findThreshold(std::set<int>& query, uint64_t maxCliqueSize) {
    int pivot = 0;
    size_t fewest = 10000000;
    for (int q : query) {
        if (node2clique[q].size() < fewest) {
            pivot = q;
            fewest = node2clique[q].size();
        }
    }
    int lo = 1, hi = int(maxCliqueSize);
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (isInKCPCCAG(pivot, mid, query))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return hi;
}

std::vector<int> baseline2(std::vector<std::vector<std::set<int>>>& queries, std::string dir) {
    cliques.clear();
    uint64_t maxCliqueSize = 0;
    std::fprintf(stderr, "computing maximal cliques......\n");
    std::fflush(stderr);
    int n = Cliques::getMaxCliques(dir, cliques, maxCliqueSize);
    buildNode2Clique(n);
    // The loader leaves one group; its sets are the ones timed.
    static std::vector<std::set<int>> noQueries;
    std::vector<std::set<int>>& group = queries.empty() ? noQueries : queries[0];
    for (const std::set<int>& query : group) checkQueryNodes(query, n, dir);

    std::fprintf(stderr, "building density graph\n");
    std::fflush(stderr);
    buildCliqueAdjacency(common::availableMemory());
    uint64_t bytes = 8 * uint64_t(node2clique.values().size()) + 8 * uint64_t(dgraph.items.size());
    std::fprintf(stderr, "graph size: %" PRIu64 "\n", bytes);
    std::fflush(stderr);
    std::fprintf(stderr, "building end\n");
    std::fflush(stderr);

    std::vector<int> thresholds(group.size());
    std::vector<int64_t> times = timeQueries(group.size(), nothingToPrepare, [&](size_t k) {
        thresholds[k] = findThreshold(group[k], maxCliqueSize);
    });
    if (!times.empty()) {
        TimeStats stats = integerTimeStats(times);
        std::printf("avg: %lld, var: %lld\n", (long long)stats.avg, (long long)stats.var);
    }
    return thresholds;
}

}  // namespace tandor
