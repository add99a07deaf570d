#include "coretruss/graph.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/error.h"
#include "coretruss/huge_pages.h"
#include "coretruss/int_pairs.h"

namespace coretruss {

namespace {

constexpr int64_t kMaxNodeId = INT_MAX - 1;  // n = id + 1 must fit an int
constexpr uint64_t kProgressEvery = 10'000'000;
// How many items ahead the random-access loops request memory.
constexpr size_t kAhead = 16;

struct Pair {
    int a;
    int b;
};

[[noreturn]] void badIds(const std::string& path, int64_t line, int64_t a, int64_t b) {
    for (int64_t id : {a, b}) {
        if (id < 0)
            common::fatal("%s line %lld: negative node id %lld", path.c_str(),
                          static_cast<long long>(line), static_cast<long long>(id));
        if (id > kMaxNodeId)
            common::fatal("%s line %lld: node id %lld is too large (at most %lld)", path.c_str(),
                          static_cast<long long>(line), static_cast<long long>(id),
                          static_cast<long long>(kMaxNodeId));
    }
    common::fatal("%s line %lld: bad node ids", path.c_str(), static_cast<long long>(line));
}

// Number of set bits (inline everywhere, whatever the target's instruction set).
inline uint64_t countBits(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return (x * 0x0101010101010101ULL) >> 56;
}

// Parses every pair of the file, checking ids: keeps the non-loop pairs in file
// order and counts them per node into s.g.offsets[id + 1]; sets s.n. Returns the
// number of pairs read, self loops included.
uint64_t readPairs(State& s, const std::string& path, std::vector<Pair>& pairs) {
    std::vector<uint32_t>& off = s.g.offsets;
    off.assign(2, 0);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t most = static_cast<size_t>(st.st_size) / 4 + 1;  // "0 1\n" is the shortest pair
        pairs.reserve(most);
        adviseHugePages(pairs.data(), most * sizeof(Pair));
    }
    int64_t largest = 0;  // an empty file still has the ids 0 and 1 (n = 1)
    uint64_t count = 0;
    scanIntPairsFile(path, [&](int64_t a, int64_t b, int64_t line) {
        if ((a | b) < 0 || a > kMaxNodeId || b > kMaxNodeId) badIds(path, line, a, b);
        if (count >= UINT32_MAX / 2)
            common::fatal("%s line %lld: too many pairs (at most %u)", path.c_str(),
                          static_cast<long long>(line), UINT32_MAX / 2);
        ++count;
        const int64_t top = a > b ? a : b;
        if (top > largest) {
            largest = top;
            if (static_cast<size_t>(top) + 2 > off.size())
                off.resize(std::max(static_cast<size_t>(top) + 2, 2 * off.size()), 0);
        }
        if (a == b) return;
        ++off[a + 1];
        ++off[b + 1];
        pairs.push_back({static_cast<int>(a), static_cast<int>(b)});
    });
    s.n = static_cast<int>(largest + 1);
    off.resize(static_cast<size_t>(s.n) + 2);  // counters beyond id n - 1 were never raised
    return count;
}

// Raw adjacency: every non-loop pair (a, b) appended as (b, pair index) to a's
// list and (a, pair index) to b's, in file order, from the counts of readPairs.
void fillRawLists(State& s, const std::vector<Pair>& pairs) {
    std::vector<uint32_t>& off = s.g.offsets;
    for (size_t x = 1; x < off.size(); ++x) off[x] += off[x - 1];
    s.g.entries.reserve(off.back());
    adviseHugePages(s.g.entries.data(), off.back() * sizeof(endpoint));
    s.g.entries.resize(off.back());
    std::vector<uint32_t> fill;
    fill.reserve(off.size() - 1);
    adviseHugePages(fill.data(), (off.size() - 1) * sizeof(uint32_t));
    fill.assign(off.begin(), off.end() - 1);
    endpoint* out = s.g.entries.data();
    const size_t count = pairs.size();
    for (size_t i = 0; i < count; ++i) {
        // Both writes land at random: request the fill counters, then the slots, early.
        if (i + kAhead < count) {
            __builtin_prefetch(&fill[pairs[i + kAhead].a]);
            __builtin_prefetch(&fill[pairs[i + kAhead].b]);
        }
        if (i + kAhead / 2 < count) {
            __builtin_prefetch(out + fill[pairs[i + kAhead / 2].a], 1);
            __builtin_prefetch(out + fill[pairs[i + kAhead / 2].b], 1);
        }
        const Pair p = pairs[i];
        out[fill[p.a]++] = {p.b, static_cast<int>(i)};
        out[fill[p.b]++] = {p.a, static_cast<int>(i)};
    }
}

// Keeps the first entry per neighbour in each list (its pair index is the first
// occurrence of that edge) and packs the lists. With `number`, also renumbers
// pair indexes to edge ids in order of first occurrence; otherwise the entries
// keep their pair indexes. Returns the number of edges.
uint64_t dedupLists(State& s, size_t pairCount, bool number) {
    std::vector<uint32_t>& off = s.g.offsets;
    std::vector<endpoint>& ent = s.g.entries;
    const int lists = s.n + 1;
    std::vector<int> lastOwner;
    lastOwner.reserve(static_cast<size_t>(lists));
    adviseHugePages(lastOwner.data(), static_cast<size_t>(lists) * sizeof(int));
    lastOwner.resize(static_cast<size_t>(lists), -1);
    std::vector<uint64_t> firstBits(number ? pairCount / 64 + 1 : 0, 0);
    uint32_t write = 0;
    uint32_t begin = off[0];
    const uint32_t total = off[lists];
    for (int x = 0; x < lists; ++x) {
        const uint32_t end = off[x + 1];
        off[x] = write;
        for (uint32_t i = begin; i < end; ++i) {
            if (i + kAhead < total) __builtin_prefetch(&lastOwner[ent[i + kAhead].u]);
            const endpoint en = ent[i];
            if (lastOwner[en.u] == x) continue;
            lastOwner[en.u] = x;
            ent[write++] = en;
            if (number && x < en.u) firstBits[en.eid >> 6] |= uint64_t{1} << (en.eid & 63);
        }
        begin = end;
    }
    off[lists] = write;
    ent.resize(write);
    // Files that list every edge in both orders leave half the raw entries unused.
    if (ent.size() < ent.capacity() / 10 * 9) ent.shrink_to_fit();
    if (!number) return write / 2;

    std::vector<uint32_t> rankBefore(firstBits.size());
    uint64_t edges = 0;
    for (size_t w = 0; w < firstBits.size(); ++w) {
        rankBefore[w] = static_cast<uint32_t>(edges);
        edges += countBits(firstBits[w]);
    }
    for (endpoint& en : ent) {
        const uint32_t p = static_cast<uint32_t>(en.eid);
        const uint64_t below = firstBits[p >> 6] & ((uint64_t{1} << (p & 63)) - 1);
        en.eid = static_cast<int>(rankBefore[p >> 6] + countBits(below));
    }
    return edges;
}

}  // namespace

void Readin_Graph(State& s, const std::string& path, GraphParts parts) {
    s.m = 0;
    s.dmax = 0;
    size_t pairCount = 0;
    {
        std::vector<Pair> pairs;
        const uint64_t read = readPairs(s, path, pairs);
        for (uint64_t done = kProgressEvery; done <= read; done += kProgressEvery)
            std::printf("processed edge no: %llu\n", static_cast<unsigned long long>(done));
        pairCount = pairs.size();
        fillRawLists(s, pairs);
    }
    const uint64_t edges = dedupLists(s, pairCount, parts == GraphParts::all);
    if (edges > static_cast<uint64_t>(INT_MAX / 2))
        common::fatal("%s: too many edges (%llu, at most %d)", path.c_str(),
                      static_cast<unsigned long long>(edges), INT_MAX / 2);
    s.m = static_cast<int>(2 * edges);
    for (int x = 0; x < s.n; ++x) s.dmax = std::max(s.dmax, s.g.degree(x));
    if (parts == GraphParts::adjacency) return;

    s.eg.resize(edges);
    for (int x = 0; x < s.n; ++x)
        for (const endpoint& en : s.g[x])
            if (x < en.u) s.eg[en.eid] = {x, en.u};
    s.sup.allocate(edges);
    s.truss.allocate(edges);
    s.eset.build(s.eg.data(), static_cast<int>(edges));
}

}  // namespace coretruss
