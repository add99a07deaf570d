#include "coretruss/graph.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/bit_count.h"
#include "common/error.h"
#include "common/memory_budget.h"
#include "coretruss/int_pairs.h"

namespace coretruss {

namespace {

// n = id + 1, and the n + 1 lists and per-node arrays indexed 0..n, with loops
// that run to n inclusive, must all stay within a 32-bit int.
constexpr int64_t kMaxNodeId = INT_MAX - 2;
// What every node id up to n costs across the loader, the decompositions and
// the searches (offsets, fill cursors, owners, core numbers, bins, flags,
// search stamps): a bound checked before any of it is allocated.
constexpr uint64_t kBytesPerNodeId = 52;
constexpr uint64_t kProgressEvery = 10'000'000;
// How many items ahead the random-access loops request memory.
constexpr size_t kAhead = 16;
// Below this many pairs and node ids the counters and lists fit in the core's
// own caches and the requests are pure overhead: such graphs are counted and
// filled without them.
constexpr size_t kRequestFrom = size_t{1} << 16;

// Whether the loops over `pairs` pairs of a graph of n node ids request memory ahead.
bool requestsAhead(size_t pairs, int n) {
    return pairs >= kRequestFrom || static_cast<size_t>(n) >= kRequestFrom;
}

// Ends the process when the per-node arrays for n node ids would not fit in
// the memory left, before any of them is allocated. Arrays that need no more
// than the `held` bytes of pairs already read and stored are not checked: the
// read itself obtained that much, and the system's figures (/proc and cgroup
// files, about 80 us) would cost more than the loading of such a graph. Only
// ids out of proportion to the edges (a few lines naming a huge id) reach them.
void checkNodeMemory(const std::string& path, int n, uint64_t held) {
    const uint64_t need = (static_cast<uint64_t>(n) + 2) * kBytesPerNodeId;
    if (need <= held) return;
    const uint64_t available = common::availableMemory();
    if (need > available)
        common::fatal("%s: node ids up to %d need %s of per-node arrays, but only %s is available",
                      path.c_str(), n - 1, common::gigabytes(need).c_str(),
                      common::gigabytes(available).c_str());
}

// Reports the first of a and b that is not a valid node id (one of them is not).
[[noreturn]] void badIds(const std::string& path, int64_t line, int64_t a, int64_t b) {
    const int64_t id = (a < 0 || a > kMaxNodeId) ? a : b;
    if (id < 0) common::fatalAt(path, line, "negative node id %lld", static_cast<long long>(id));
    common::fatalAt(path, line, "node id %lld is too large (at most %lld)",
                    static_cast<long long>(id), static_cast<long long>(kMaxNodeId));
}

// What readPairs found besides the pairs themselves.
struct PairsRead {
    int n = 0;              // largest id + 1
    uint64_t count = 0;     // pairs read, self loops included
    bool ascending = true;  // every non-loop pair, smaller id first, is above the one before
};

// Parses every pair of the file, checking ids: keeps the non-loop pairs in file
// order, smaller id first, finds n and counts the pairs per node into a fresh `rows` (n + 1
// rows). Ascending pairs (a sorted edge list without repeats, the common
// form of published and generated graphs) are all distinct, so their lists
// need no deduplication and their pair indexes are already the edge ids.
template <class Builder>
PairsRead readPairs(const std::string& path, ReallocArray<EdgeEnds>& pairs, Builder& rows) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t most =
            static_cast<size_t>(st.st_size) / 4 + 1;  // "0 1\n" is the shortest pair
        pairs.reserve(most);
    }
    int64_t largest = 0;  // an empty file still has the ids 0 and 1 (n = 1)
    uint64_t count = 0;
    // The batch's loop keeps the count, the largest id and the end of the pairs
    // in registers; a self loop is written and then overwritten.
    scanIntPairBatchesFile(path, [&](const PairBatch& batch) {
        if (pairs.capacity() - pairs.size() < batch.size)
            pairs.reserve(std::max(2 * pairs.capacity(), pairs.size() + batch.size));
        EdgeEnds* const start = pairs.data();
        EdgeEnds* out = start + pairs.size();
        int64_t most = largest;
        uint64_t done = count;
        for (size_t i = 0; i < batch.size; ++i) {
            const int64_t a = batch.first(i);
            const int64_t b = batch.second(i);
            // A negative id is above kMaxNodeId as unsigned.
            constexpr uint64_t kMax = kMaxNodeId;
            if (static_cast<uint64_t>(a) > kMax || static_cast<uint64_t>(b) > kMax)
                badIds(path, batch.line(i), a, b);
            if (done >= UINT32_MAX / 2)
                common::fatalAt(path, batch.line(i), "too many pairs (at most %u)", UINT32_MAX / 2);
            ++done;
            most = std::max({most, a, b});
            *out = {static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b))};
            out += a != b;
        }
        pairs.resizeWithinCapacity(static_cast<size_t>(out - start));
        count = done;
        largest = most;
    });
    PairsRead read;
    read.n = static_cast<int>(largest + 1);
    read.count = count;
    checkNodeMemory(path, read.n, pairs.size() * sizeof(EdgeEnds));
    rows = Builder(static_cast<size_t>(read.n) + 1);
    // Counted apart from the parse, so the random counter updates can be requested early.
    uint64_t previous = 0;
    const size_t pairCount = pairs.size();
    const bool request = requestsAhead(pairCount, read.n);
    for (size_t i = 0; i < pairCount; ++i) {
        if (request && i + kAhead < pairCount) {
            rows.prefetchCount(pairs[i + kAhead].u);
            rows.prefetchCount(pairs[i + kAhead].v);
        }
        const EdgeEnds p = pairs[i];
        rows.count(p.u);
        rows.count(p.v);
        const uint64_t key = (static_cast<uint64_t>(p.u) << 32) | static_cast<uint32_t>(p.v);
        read.ascending &= (i == 0 || key > previous);
        previous = key;
    }
    return read;
}

// The two kinds of list entry: with the edge (as a pair index until numbered), or alone.
inline int neighbourOf(const ListEntry& en) { return en.u; }
inline int neighbourOf(int u) { return u; }
inline ListEntry entryOf(int u, size_t pair, const ListEntry*) {
    return {u, static_cast<int>(pair)};
}
inline int entryOf(int u, size_t, const int*) { return u; }

// Raw lists: every non-loop pair (u, v) appended as v (with its pair index) to
// u's list and u to v's, in file order, into the rows counted by readPairs
// (the n + 1 rows of the node ids 0 to n).
template <class Entry>
void fillRawLists(ListRowsBuilder<Entry>& rows, const ReallocArray<EdgeEnds>& pairs, int n) {
    rows.startFill();
    const Entry* kind = nullptr;
    const size_t count = pairs.size();
    const bool request = requestsAhead(count, n);
    for (size_t i = 0; i < count; ++i) {
        // Both writes land at random: request the fill cursors, then the slots, early.
        if (request && i + kAhead < count) {
            rows.prefetchFill(pairs[i + kAhead].u);
            rows.prefetchFill(pairs[i + kAhead].v);
        }
        if (request && i + kAhead / 2 < count) {
            rows.prefetchSlot(pairs[i + kAhead / 2].u);
            rows.prefetchSlot(pairs[i + kAhead / 2].v);
        }
        const EdgeEnds p = pairs[i];
        rows.fill(p.u, entryOf(p.v, i, kind));
        rows.fill(p.v, entryOf(p.u, i, kind));
    }
}

// Keeps the first entry per neighbour in each list; `onKept(x, entry)` sees
// every kept entry of list x. Returns the number of entries kept.
template <class Entry, class OnKept>
size_t dedupLists(ListRowsBuilder<Entry>& rows, int lists, OnKept&& onKept) {
    return rows.keepFirstPerKey(
        static_cast<size_t>(lists), [](const Entry& en) { return neighbourOf(en); },
        std::forward<OnKept>(onKept));
}

// Deduplicates the adjacency lists and renumbers its pair indexes to edge ids in order of first
// occurrence (the kept entry of an edge carries its first pair). Returns the
// number of edges.
uint64_t dedupAndNumber(ListRowsBuilder<ListEntry>& rows, int lists, size_t pairCount) {
    std::vector<uint64_t> firstBits(pairCount / 64 + 1, 0);
    dedupLists(rows, lists, [&](size_t x, const ListEntry& en) {
        if (static_cast<int>(x) < en.u) firstBits[en.eid >> 6] |= uint64_t{1} << (en.eid & 63);
    });
    std::vector<uint32_t> rankBefore(firstBits.size());
    uint64_t edges = 0;
    for (size_t w = 0; w < firstBits.size(); ++w) {
        rankBefore[w] = static_cast<uint32_t>(edges);
        edges += common::portableBitCount(firstBits[w]);
    }
    for (ListEntry& en : rows.values()) {
        const uint32_t p = static_cast<uint32_t>(en.eid);
        const uint64_t below = firstBits[p >> 6] & ((uint64_t{1} << (p & 63)) - 1);
        en.eid = static_cast<int>(rankBefore[p >> 6] + common::portableBitCount(below));
    }
    return edges;
}

void checkEdgeCount(const std::string& path, uint64_t edges) {
    if (edges > static_cast<uint64_t>(INT_MAX / 2))
        common::fatal("%s: too many edges (%llu, at most %d)", path.c_str(),
                      static_cast<unsigned long long>(edges), INT_MAX / 2);
}

}  // namespace

ParsedGraph readGraphPairs(const std::string& path, GraphParts parts) {
    ParsedGraph parsed;
    parsed.path = path;
    parsed.parts = parts;
    // Only edges is reached at random; pairs that are read in order and given
    // back leave the large pages to the lists.
    parsed.pairs = ReallocArray<EdgeEnds>(parts == GraphParts::all);
    const PairsRead read = parts == GraphParts::all
                               ? readPairs(path, parsed.pairs, parsed.adjacency)
                               : readPairs(path, parsed.pairs, parsed.neighbours);
    parsed.n = read.n;
    parsed.count = read.count;
    parsed.ascending = read.ascending;
    return parsed;
}

Graph buildGraph(ParsedGraph&& parsed) {
    const std::string& path = parsed.path;
    const GraphParts parts = parsed.parts;
    Graph graph;
    graph.n = parsed.n;
    for (uint64_t done = kProgressEvery; done <= parsed.count; done += kProgressEvery)
        std::printf("processed edge no: %llu\n", static_cast<unsigned long long>(done));
    const size_t pairCount = parsed.pairs.size();
    const bool ascending = parsed.ascending;
    if (parts == GraphParts::neighbours) {
        {
            ReallocArray<EdgeEnds> pairs = std::move(parsed.pairs);
            fillRawLists(parsed.neighbours, pairs, graph.n);
        }
        const uint64_t edges =
            ascending ? pairCount
                      : dedupLists(parsed.neighbours, graph.n + 1, [](size_t, int) {}) / 2;
        checkEdgeCount(path, edges);
        graph.neighbours = NeighbourLists(parsed.neighbours.finish());
        graph.m = static_cast<int>(2 * edges);
        for (int x = 0; x < graph.n; ++x)
            graph.maxDegree = std::max(graph.maxDegree, graph.neighbours.degree(x));
        return graph;
    }
    fillRawLists(parsed.adjacency, parsed.pairs, graph.n);
    // The pairs' memory, already written, becomes edges: ascending pairs are
    // the edges in id order as they stand; otherwise edges is rewritten from
    // the adjacency lists.
    graph.edges = std::move(parsed.pairs);
    const uint64_t edges =
        ascending ? pairCount : dedupAndNumber(parsed.adjacency, graph.n + 1, pairCount);
    checkEdgeCount(path, edges);
    graph.adjacency = AdjacencyLists(parsed.adjacency.finish());
    graph.m = static_cast<int>(2 * edges);
    for (int x = 0; x < graph.n; ++x)
        graph.maxDegree = std::max(graph.maxDegree, graph.adjacency.degree(x));

    if (!ascending) {
        graph.edges.truncate(edges);
        for (int x = 0; x < graph.n; ++x)
            for (const ListEntry& en : graph.adjacency[x])
                if (x < en.u) graph.edges[en.eid] = {x, en.u};
    }
    graph.edges.shrink_to_fit();
    graph.edgeMap.build(graph.adjacency, static_cast<int>(edges));
    return graph;
}

Graph readGraph(const std::string& path, GraphParts parts) {
    return buildGraph(readGraphPairs(path, parts));
}

}  // namespace coretruss
