#include "coretruss/core_decomposition.h"

#include <algorithm>
#include <memory>

namespace coretruss {

namespace {

// A node's current degree and its position in the peeling order, side by side
// so that the random visit of a neighbour touches one cache line.
struct Place {
    int deg;
    int pos;
};

// Peeling is bound by random reads: the Places of the entries this far ahead
// in the current list are requested early, and so are, for the nodes this far
// ahead in the order (and twice and four times as far), the Places of their
// first neighbours (their lists, their list offsets).
constexpr size_t kEntriesAhead = 24;
constexpr int kListsAhead = 3;
// Below this many nodes the degrees fit in the core's own cache and the
// requests are pure overhead: such graphs are peeled by levels instead.
constexpr int kRequestFromNodes = 1 << 16;

inline int neighbourOf(const ListEntry& en) { return en.u; }
inline int neighbourOf(int u) { return u; }

// Peels the n + 1 lists of a small graph level by level, with no bins and no
// moves: `deg` (the result's core numbers) holds the current degrees and ends as the core
// numbers. Level k starts by sweeping `rest` (the nodes not peeled at a lower
// level, possibly with some peeled at level k - 1): those of degree k are
// queued, those above stay in `rest`, the others were peeled and leave it.
// Peeling a queued node lowers every neighbour above k by one and queues the
// neighbour that reaches k, so each node is queued once, at its core number,
// and its degree is final from then on. A node is swept once per level up to
// one past its core number, which is at most its degree: O(n + m) time. Per entry a
// load, a compare and two stores with no branch on the data; the bin peel's
// chain of dependent loads and stores per moved neighbour is gone. Working
// storage: `rest` and `queue`, n + 1 ints each, which on small graphs stay in
// the core's first-level cache next to the degrees.
template <class Entry>
CoreNumbers peelByLevels(int count, const uint32_t* offsets, const Entry* entries) {
    CoreNumbers result;
    result.core.resize(static_cast<size_t>(count));
    int* const deg = result.core.data();
    const auto work = std::make_unique_for_overwrite<int[]>(2 * static_cast<size_t>(count));
    int* const rest = work.get();
    // The peel writes the slot after the queue's end before it knows whether
    // the entry is queued: in range, as from level 1 on the queue holds fewer
    // than n + 1 nodes (id n, without neighbours, leaves at level 0), and
    // level 0 peels no entry.
    int* const queue = rest + count;
    // Degrees are compared unsigned (they are never negative) and the ends
    // kept as pointers: the per-entry work is then a handful of instructions,
    // which is what bounds the peel on graphs that fit in the cache.
    int maxDegree = 0;
    int* restEnd = rest;
    int* queueEnd = queue;
    // Level 0: every node is swept straight from the list offsets.
    for (int v = 0; v < count; ++v) {
        const int d = static_cast<int>(offsets[v + 1] - offsets[v]);
        deg[v] = d;
        maxDegree = std::max(maxDegree, d);
        *restEnd = v;
        *queueEnd = v;
        restEnd += d > 0;
        queueEnd += d == 0;
    }
    unsigned k = 0;
    unsigned maxCore = 0;
    for (;;) {
        const unsigned next = k + 1;
        for (const int* q = queue; q != queueEnd; ++q) {
            const int v = *q;
            const Entry* list = entries + offsets[v];
            const Entry* const stop = entries + offsets[v + 1];
            for (; list != stop; ++list) {
                const int u = neighbourOf(*list);
                const unsigned d = static_cast<unsigned>(deg[u]);
                deg[u] = static_cast<int>(d - (k < d));
                *queueEnd = u;
                queueEnd += d == next;
            }
        }
        if (queueEnd != queue) maxCore = k;
        if (restEnd == rest) break;
        // The next level: the nodes left have degree k + 1 or more.
        k = next;
        int* kept = rest;
        queueEnd = queue;
        for (const int* r = rest; r != restEnd; ++r) {
            const int v = *r;
            const unsigned d = static_cast<unsigned>(deg[v]);
            *kept = v;
            *queueEnd = v;
            // d > k as the sign of k - d (both stay below 2^31): a compare here
            // becomes a branch, mispredicted wherever kept and dropped nodes mix.
            kept += (k - d) >> 31;
            queueEnd += d == k;
        }
        restEnd = kept;
    }
    result.maxDegree = maxDegree;
    result.maxCore = static_cast<int>(maxCore);
    return result;
}

// Peels the n + 1 lists `offsets`/`entries` (entries are endpoints or bare
// ids) in bins of current degree, requesting memory ahead of the random reads.
template <class Entry>
CoreNumbers peelInBins(int count, const uint32_t* offsets, const Entry* entries) {
    std::vector<Place> at(static_cast<size_t>(count));
    int maxDegree = 0;
    for (int v = 0; v < count; ++v) {
        at[v].deg = static_cast<int>(offsets[v + 1] - offsets[v]);
        maxDegree = std::max(maxDegree, at[v].deg);
    }
    // binStart[d]: first position of degree-d nodes in `order`.
    std::vector<int> binStart(static_cast<size_t>(maxDegree) + 2, 0);
    for (int v = 0; v < count; ++v) ++binStart[at[v].deg + 1];
    for (int d = 1; d <= maxDegree + 1; ++d) binStart[d] += binStart[d - 1];
    std::vector<int> order(static_cast<size_t>(count));
    {
        std::vector<int> next(binStart.begin(), binStart.end() - 1);
        for (int v = 0; v < count; ++v) {
            at[v].pos = next[at[v].deg]++;
            order[at[v].pos] = v;
        }
    }

    int maxCore = 0;
    for (int i = 0; i < count; ++i) {
        // A pipeline over the nodes ahead (hints only: moves may still change
        // those places): their list offsets, then their lists, then the Places
        // of their first neighbours, each stage once the one before has landed.
        if (i + 4 * kListsAhead < count) __builtin_prefetch(&offsets[order[i + 4 * kListsAhead]]);
        if (i + 2 * kListsAhead < count)
            __builtin_prefetch(entries + offsets[order[i + 2 * kListsAhead]]);
        if (i + kListsAhead < count) {
            const int ahead = order[i + kListsAhead];
            const Entry* aheadList = entries + offsets[ahead];
            const size_t first =
                std::min<size_t>(offsets[ahead + 1] - offsets[ahead], kEntriesAhead);
            for (size_t j = 0; j < first; ++j) __builtin_prefetch(&at[neighbourOf(aheadList[j])]);
        }
        const int v = order[i];
        const int dv = at[v].deg;
        maxCore = std::max(maxCore, dv);
        const Entry* list = entries + offsets[v];
        const size_t length = offsets[v + 1] - offsets[v];
        for (size_t j = 0; j < length; ++j) {
            if (j + kEntriesAhead < length)
                __builtin_prefetch(&at[neighbourOf(list[j + kEntriesAhead])]);
            const int u = neighbourOf(list[j]);
            const int du = at[u].deg;
            if (du <= dv) continue;
            // Move u to the front of its bin, then shrink the bin by one from the left.
            const int front = binStart[du];
            const int w = order[front];
            if (w != u) {
                const int pu = at[u].pos;
                order[pu] = w;
                at[w].pos = pu;
                order[front] = u;
                at[u].pos = front;
            }
            ++binStart[du];
            at[u].deg = du - 1;
        }
    }
    CoreNumbers result;
    result.core.resize(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v) result.core[v] = at[v].deg;
    result.maxDegree = maxDegree;
    result.maxCore = maxCore;
    return result;
}

// The n + 1 lists of the ids 0..n.
template <class Lists>
CoreNumbers peelLists(const Lists& lists) {
    const int count = lists.size();
    if (count - 1 < kRequestFromNodes)
        return peelByLevels(count, lists.offsets().data(), lists.values().data());
    return peelInBins(count, lists.offsets().data(), lists.values().data());
}

}  // namespace

CoreNumbers coreNumbers(const AdjacencyLists& lists) { return peelLists(lists); }

CoreNumbers coreNumbers(const NeighbourLists& lists) { return peelLists(lists); }

CoreNumbers coreNumbers(const Graph& graph) {
    if (graph.neighbours.size() > 0) return coreNumbers(graph.neighbours);
    return coreNumbers(graph.adjacency);
}

}  // namespace coretruss
