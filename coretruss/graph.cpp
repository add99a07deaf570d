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

using Pair = ParsedGraph::Pair;

// Ends the process when the per-node arrays for n node ids would not fit in
// the memory left, before any of them is allocated.
void checkNodeMemory(const std::string& path, int n) {
    const uint64_t need = (static_cast<uint64_t>(n) + 2) * kBytesPerNodeId;
    const uint64_t available = common::availableMemory();
    if (need > available)
        common::fatal("%s: node ids up to %d need %s of per-node arrays, but only %s is available",
                      path.c_str(), n - 1, common::gigabytes(need).c_str(),
                      common::gigabytes(available).c_str());
}

// Reports the first of a and b that is not a valid node id (one of them is not).
[[noreturn]] void badIds(const std::string& path, int64_t line, int64_t a, int64_t b) {
    const int64_t id = (a < 0 || a > kMaxNodeId) ? a : b;
    if (id < 0)
        common::fatal("%s line %lld: negative node id %lld", path.c_str(),
                      static_cast<long long>(line), static_cast<long long>(id));
    common::fatal("%s line %lld: node id %lld is too large (at most %lld)", path.c_str(),
                  static_cast<long long>(line), static_cast<long long>(id),
                  static_cast<long long>(kMaxNodeId));
}

// What readPairs found besides the pairs themselves.
struct PairsRead {
    uint64_t count = 0;     // pairs read, self loops included
    bool ascending = true;  // every non-loop pair, smaller id first, is above the one before
};

// Parses every pair of the file, checking ids: keeps the non-loop pairs in file
// order and counts them per node into off[id + 2] (off gets n + 3 entries);
// sets s.n. Ascending pairs (a sorted edge list without repeats, the common
// form of published and generated graphs) are all distinct, so their lists
// need no deduplication and their pair indexes are already the edge ids.
PairsRead readPairs(State& s, const std::string& path, std::vector<Pair>& pairs,
                    std::vector<uint32_t>& off) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t most =
            static_cast<size_t>(st.st_size) / 4 + 1;  // "0 1\n" is the shortest pair
        pairs.reserve(most);
    }
    int64_t largest = 0;  // an empty file still has the ids 0 and 1 (n = 1)
    uint64_t count = 0;
    scanIntPairsFile(path, [&](int64_t a, int64_t b, int64_t line) {
        if ((a | b) < 0 || a > kMaxNodeId || b > kMaxNodeId) badIds(path, line, a, b);
        if (count >= UINT32_MAX / 2)
            common::fatal("%s line %lld: too many pairs (at most %u)", path.c_str(),
                          static_cast<long long>(line), UINT32_MAX / 2);
        ++count;
        largest = std::max({largest, a, b});
        if (a != b) pairs.push_back({static_cast<int>(a), static_cast<int>(b)});
    });
    s.n = static_cast<int>(largest + 1);
    checkNodeMemory(path, s.n);
    off.assign(static_cast<size_t>(s.n) + 3, 0);
    // Counted apart from the parse, so the random counter updates can be requested early.
    PairsRead read;
    read.count = count;
    uint64_t previous = 0;
    const size_t pairCount = pairs.size();
    for (size_t i = 0; i < pairCount; ++i) {
        if (i + kAhead < pairCount) {
            __builtin_prefetch(&off[pairs[i + kAhead].a + 2], 1);
            __builtin_prefetch(&off[pairs[i + kAhead].b + 2], 1);
        }
        const Pair p = pairs[i];
        ++off[p.a + 2];
        ++off[p.b + 2];
        const uint64_t key = (static_cast<uint64_t>(std::min(p.a, p.b)) << 32) |
                             static_cast<uint32_t>(std::max(p.a, p.b));
        read.ascending &= (i == 0 || key > previous);
        previous = key;
    }
    return read;
}

// The two kinds of list entry: with the edge (as a pair index until numbered), or alone.
inline int neighbourOf(const endpoint& en) { return en.u; }
inline int neighbourOf(int u) { return u; }
inline endpoint entryOf(int u, size_t pair, const endpoint*) { return {u, static_cast<int>(pair)}; }
inline int entryOf(int u, size_t, const int*) { return u; }

// Raw lists: every non-loop pair (a, b) appended as b (with its pair index) to
// a's list and a to b's, in file order, from the counts of readPairs. The
// counts become list starts shifted by one place, off[x + 1] = start of x, so
// that off[x + 1] can serve as x's fill cursor; once filled it is the end of x,
// which leaves exactly the n + 2 list offsets.
template <class Entries>
void fillRawLists(std::vector<uint32_t>& off, const std::vector<Pair>& pairs, Entries& entries) {
    for (size_t x = 2; x < off.size(); ++x) off[x] += off[x - 1];
    const size_t total = off.back();
    entries.resize(total);
    auto* out = entries.data();
    uint32_t* fill = off.data() + 1;
    const size_t count = pairs.size();
    for (size_t i = 0; i < count; ++i) {
        // Both writes land at random: request the fill cursors, then the slots, early.
        if (i + kAhead < count) {
            __builtin_prefetch(&fill[pairs[i + kAhead].a]);
            __builtin_prefetch(&fill[pairs[i + kAhead].b]);
        }
        if (i + kAhead / 2 < count) {
            __builtin_prefetch(out + fill[pairs[i + kAhead / 2].a], 1);
            __builtin_prefetch(out + fill[pairs[i + kAhead / 2].b], 1);
        }
        const Pair p = pairs[i];
        out[fill[p.a]++] = entryOf(p.b, i, out);
        out[fill[p.b]++] = entryOf(p.a, i, out);
    }
    off.pop_back();
}

// Keeps the first entry per neighbour in each of the `lists` lists and packs
// them; `onKept(x, entry)` sees every kept entry of list x. Returns the number
// of entries kept.
template <class Entries, class OnKept>
uint32_t dedupLists(std::vector<uint32_t>& off, Entries& ent, int lists, OnKept&& onKept) {
    std::vector<int> lastOwner(static_cast<size_t>(lists), -1);
    uint32_t write = 0;
    uint32_t begin = off[0];
    const uint32_t total = off[lists];
    for (int x = 0; x < lists; ++x) {
        const uint32_t end = off[x + 1];
        off[x] = write;
        for (uint32_t i = begin; i < end; ++i) {
            if (i + kAhead < total) __builtin_prefetch(&lastOwner[neighbourOf(ent[i + kAhead])]);
            const auto en = ent[i];
            const int u = neighbourOf(en);
            if (lastOwner[u] == x) continue;
            lastOwner[u] = x;
            ent[write++] = en;
            onKept(x, en);
        }
        begin = end;
    }
    off[lists] = write;
    ent.resize(write);
    // Files that list every edge in both orders leave half the raw entries unused.
    if (ent.size() < ent.capacity() / 10 * 9) ent.shrink_to_fit();
    return write;
}

// Deduplicates g and renumbers its pair indexes to edge ids in order of first
// occurrence (the kept entry of an edge carries its first pair). Returns the
// number of edges.
uint64_t dedupAndNumber(State& s, size_t pairCount) {
    std::vector<uint64_t> firstBits(pairCount / 64 + 1, 0);
    dedupLists(s.g.offsets, s.g.entries, s.n + 1, [&](int x, const endpoint& en) {
        if (x < en.u) firstBits[en.eid >> 6] |= uint64_t{1} << (en.eid & 63);
    });
    std::vector<uint32_t> rankBefore(firstBits.size());
    uint64_t edges = 0;
    for (size_t w = 0; w < firstBits.size(); ++w) {
        rankBefore[w] = static_cast<uint32_t>(edges);
        edges += common::portableBitCount(firstBits[w]);
    }
    for (endpoint& en : s.g.entries) {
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

ParsedGraph readGraphPairs(State& s, const std::string& path, GraphParts parts) {
    ParsedGraph parsed;
    parsed.path = path;
    parsed.parts = parts;
    std::vector<uint32_t>& off = parts == GraphParts::all ? s.g.offsets : s.nbrs.offsets;
    const PairsRead read = readPairs(s, path, parsed.pairs, off);
    parsed.count = read.count;
    parsed.ascending = read.ascending;
    return parsed;
}

void buildGraph(State& s, ParsedGraph&& parsed) {
    const std::string& path = parsed.path;
    const GraphParts parts = parsed.parts;
    s.m = 0;
    s.dmax = 0;
    std::vector<uint32_t>& off = parts == GraphParts::all ? s.g.offsets : s.nbrs.offsets;
    for (uint64_t done = kProgressEvery; done <= parsed.count; done += kProgressEvery)
        std::printf("processed edge no: %llu\n", static_cast<unsigned long long>(done));
    const size_t pairCount = parsed.pairs.size();
    const bool ascending = parsed.ascending;
    {
        std::vector<Pair> pairs = std::move(parsed.pairs);
        if (parts == GraphParts::all)
            fillRawLists(off, pairs, s.g.entries);
        else
            fillRawLists(off, pairs, s.nbrs.ids);
    }
    if (parts == GraphParts::neighbours) {
        const uint64_t edges =
            ascending ? pairCount : dedupLists(off, s.nbrs.ids, s.n + 1, [](int, int) {}) / 2;
        checkEdgeCount(path, edges);
        s.m = static_cast<int>(2 * edges);
        for (int x = 0; x < s.n; ++x) s.dmax = std::max(s.dmax, s.nbrs.degree(x));
        return;
    }
    const uint64_t edges = ascending ? pairCount : dedupAndNumber(s, pairCount);
    checkEdgeCount(path, edges);
    s.m = static_cast<int>(2 * edges);
    for (int x = 0; x < s.n; ++x) s.dmax = std::max(s.dmax, s.g.degree(x));

    s.eg.resize(edges);
    for (int x = 0; x < s.n; ++x)
        for (const endpoint& en : s.g[x])
            if (x < en.u) s.eg[en.eid] = {x, en.u};
    s.sup.allocate(edges);
    s.truss.allocate(edges);
    s.eset.build(s.g, static_cast<int>(edges));
}

void Readin_Graph(State& s, const std::string& path, GraphParts parts) {
    buildGraph(s, readGraphPairs(s, path, parts));
}

}  // namespace coretruss
