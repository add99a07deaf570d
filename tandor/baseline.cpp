#include "tandor/baseline.h"

#include <sys/time.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/memory_budget.h"
#include "tandor/cliques.h"
#include "tandor/tandor.h"
#include "tandor/timing.h"

CliqueList cliques;
NodeCliqueLists node2clique;
FlatLists graph;
std::vector<std::vector<int>> result;
FlatLists dgraph;
std::vector<int> weight;

namespace {

// Community index of every clique at the last detectKCPC threshold, -1 for none.
std::vector<int> cliqueCommunity;
// Threshold of the last detectKCPC call, 0 before the first.
int lastThreshold = 0;

// Walk scratch of isInKCPCCAG. A clique is visited, and a node is in the
// current community, when its entry equals the current walk's stamp; a new
// stamp clears both in constant time.
std::vector<uint32_t> vcomputed;
std::vector<uint32_t> kcpc;
std::vector<int> vq;
uint32_t walkStamp = 0;

// Bytes per clique of the offsets, fill positions, counters, flags and queue
// that either method builds beside its pair lists.
constexpr uint64_t kBytesPerClique = 48;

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

// The part of clique i's forward sweep that threshold t >= 1 (t <= |i|) can
// use: every clique e > i sharing at least t nodes with i ends in `touched`,
// in the order sweepClique would first find it, with cnt[e] the overlap;
// cliques sharing fewer may be there too, with cnt[e] below t. The first node
// of i that such an e holds is among i's first |i| - t + 1 nodes, so only
// those nodes discover cliques; the last t - 1 nodes only add to the overlaps
// of the discovered ones, by walking their own lists or by being looked up in
// each discovered clique, whichever reads fewer entries.
void sweepAtThreshold(const CliqueList& list, int i, int t, std::vector<int>& cursor,
                      std::vector<int>& cnt, std::vector<int>& touched) {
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

// Per clique, the number of other cliques sharing at least one node with it.
std::vector<size_t> sharingDegrees() {
    std::vector<size_t> degree(cliques.size(), 0);
    std::vector<int> cursor(node2clique.size(), 0), seen(cliques.size(), -1);
    for (size_t h = 0; h < cliques.size(); ++h) {
        for (int v : cliques[h]) {
            auto list = node2clique[v];
            for (size_t k = size_t(cursor[v]++) + 1; k < list.size(); ++k) {
                int u = list[k];
                if (seen[u] != int(h)) {
                    seen[u] = int(h);
                    ++degree[h];
                    ++degree[u];
                }
            }
        }
    }
    return degree;
}

// Lays out pair lists so that list x holds, in order, the lower ids i < x that
// found x (ascending i) and then the cliques x found itself: exactly the order
// in which appending both ends of each pair during the sweep would leave them.
void fillPairLists(FlatLists& lists, const std::vector<uint32_t>& degree,
                   const std::vector<size_t>& forwardStart, const std::vector<int>& forward) {
    size_t c = degree.size();
    lists.start.assign(c + 1, 0);
    for (size_t x = 0; x < c; ++x) lists.start[x + 1] = lists.start[x] + degree[x];
    lists.items.resize(lists.start[c]);
    std::vector<size_t> fill(lists.start.begin(), lists.start.end() - 1);
    for (size_t i = 0; i < c; ++i) {
        for (size_t k = forwardStart[i]; k < forwardStart[i + 1]; ++k) {
            int e = forward[k];
            lists.items[fill[i]++] = e;
            lists.items[fill[e]++] = int(i);
        }
    }
}

// Ids of the communities in `result` that hold every node of `query`, ascending.
std::vector<int> holdingCommunities(const std::set<int>& query) {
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
        if (cliqueCommunity[c] >= 0) candidates.push_back(cliqueCommunity[c]);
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

void writeCommunity(const std::string& path, const std::vector<int>* community) {
    std::string text;
    char num[16];
    auto put = [&](int x, char sep) {
        char* end = std::to_chars(num, num + sizeof num, x).ptr;
        text.append(num, end);
        text.push_back(sep);
    };
    put(community ? int(community->size()) : 0, '\n');
    if (community)
        for (int v : *community) put(v, ' ');
    // Written inside the timed query: whole under its name even if the run is
    // killed, but not synced, which would cost more than many queries take.
    common::AtomicFile file(path, common::AtomicFile::kKilled);
    file.write(text);
    file.commit();
}

[[noreturn]] void memoryShortage(const char* method, uint64_t need, uint64_t pairs,
                                 uint64_t budget) {
    common::fatal("%s needs %s (%" PRIu64 " bytes) for the %" PRIu64
                  " pairs of cliques that share a node, but only %s is available",
                  method, common::gigabytes(need).c_str(), need, pairs,
                  common::gigabytes(budget).c_str());
}

}  // namespace

// ---------------------------------------------------------------- shared steps

void buildNode2Clique(int n) { node2clique = cliquesOfNodes(cliques, n); }

void checkQueryNodes(const std::set<int>& query, int n, const std::string& dir) {
    for (int q : query)
        if (q < 0 || q >= n)
            common::fatal("query node %d is not a node of %sgraph.meta (node ids 0 to %d)", q,
                          dir.c_str(), n - 1);
}

uint64_t countSharingPairs() {
    uint64_t entries = 0;
    for (size_t d : sharingDegrees()) entries += d;
    return entries / 2;
}

void requirePairMemory(uint64_t bytesPerPair, uint64_t memoryBudget, const char* method) {
    uint64_t fixed = kBytesPerClique * cliques.size();
    uint64_t bound = 0;  // pairs counted once per shared node: at least the distinct pairs
    for (size_t v = 0; v < node2clique.size(); ++v) {
        uint64_t d = node2clique[v].size();
        bound += d * (d - (d > 0)) / 2;
    }
    if (fixed + bound * bytesPerPair <= memoryBudget) return;
    uint64_t pairs = countSharingPairs();
    uint64_t need = fixed + pairs * bytesPerPair;
    if (need > memoryBudget) memoryShortage(method, need, pairs, memoryBudget);
}

// ---------------------------------------------------------------- mode b

void detectKCPC(const CliqueList& list, int t) {
    size_t c = list.size();
    result.clear();
    lastThreshold = t;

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
        sweepAtThreshold(list, int(i), t, cursor, cnt, touched);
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
    fillPairLists(graph, degree, forwardStart, forward);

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

BaselineAnswer answerQuery(const std::set<int>& query, uint64_t maxCliqueSize,
                           const std::string& outputName) {
    int lo = 1, hi = int(maxCliqueSize), best = 0;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        detectKCPC(cliques, mid);
        if (!holdingCommunities(query).empty()) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    std::vector<int> hits;
    if (best > 0) {
        if (lastThreshold != best) detectKCPC(cliques, best);
        hits = holdingCommunities(query);
    }
    std::printf("output to %s\n", outputName.c_str());
    writeCommunity(outputName, hits.empty() ? nullptr : &result[hits[0]]);
    BaselineAnswer answer{best, int(hits.size())};
    std::printf("K=%d,Number of Communities=%d\n", answer.K, answer.count);
    std::fflush(stdout);
    return answer;
}

BaselineAnswer baseline(std::set<int>& query, std::string dir) {
    cliques.clear();
    uint64_t maxCliqueSize = 0;
    int n = Cliques::getMaxCliques(dir, cliques, maxCliqueSize);
    buildNode2Clique(n);
    checkQueryNodes(query, n, dir);
    requirePairMemory(16, common::availableMemory(), "mode b");
    return answerQuery(query, maxCliqueSize, Tandor::output_name);
}

// ---------------------------------------------------------------- mode b2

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

    std::vector<int> thresholds;
    std::vector<int64_t> times;
    thresholds.reserve(group.size());
    times.reserve(group.size());
    for (std::set<int>& query : group) {
        timeval before, after;
        gettimeofday(&before, nullptr);
        thresholds.push_back(findThreshold(query, maxCliqueSize));
        gettimeofday(&after, nullptr);
        times.push_back(elapsedMicros(before, after));
    }
    if (!times.empty()) {
        TimeStats stats = integerTimeStats(times);
        std::printf("avg: %lld, var: %lld\n", (long long)stats.avg, (long long)stats.var);
    }
    return thresholds;
}
