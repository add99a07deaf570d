#include "coretruss/graph.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>

#include "common/error.h"
#include "common/file_read.h"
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
constexpr uint64_t kBytesPerNodeId = 48;
constexpr uint64_t kProgressEvery = 10'000'000;

struct Pair {
    int a;
    int b;
};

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

// Parses every pair of the file, checking ids; sets s.n.
std::vector<Pair> readPairs(State& s, const std::string& path) {
    std::vector<Pair> pairs;
    int64_t largest = 0;  // an empty file still has the ids 0 and 1 (n = 1)
    {
        std::string text = common::readFileOrDie(path);
        pairs.reserve(text.size() / 4 + 1);  // a pair takes at least 4 bytes ("0 1\n")
        scanIntPairs(path, text, [&](int64_t a, int64_t b, int64_t line) {
            for (int64_t id : {a, b}) {
                if (id < 0)
                    common::fatal("%s line %lld: negative node id %lld", path.c_str(),
                                  static_cast<long long>(line), static_cast<long long>(id));
                if (id > kMaxNodeId)
                    common::fatal("%s line %lld: node id %lld is too large (at most %lld)",
                                  path.c_str(), static_cast<long long>(line),
                                  static_cast<long long>(id), static_cast<long long>(kMaxNodeId));
            }
            if (pairs.size() >= UINT32_MAX / 2)
                common::fatal("%s line %lld: too many pairs (at most %u)", path.c_str(),
                              static_cast<long long>(line), UINT32_MAX / 2);
            largest = std::max({largest, a, b});
            pairs.push_back({static_cast<int>(a), static_cast<int>(b)});
        });
    }
    s.n = static_cast<int>(largest + 1);
    checkNodeMemory(path, s.n);
    return pairs;
}

// Raw adjacency: every non-loop pair (a, b) appended as (b, pair index) to a's
// list and (a, pair index) to b's, in file order. Prints the progress lines.
void fillRawLists(State& s, const std::vector<Pair>& pairs) {
    std::vector<uint32_t>& off = s.g.offsets;
    off.assign(static_cast<size_t>(s.n) + 2, 0);
    for (const Pair& p : pairs) {
        if (p.a == p.b) continue;
        ++off[p.a + 1];
        ++off[p.b + 1];
    }
    for (size_t x = 1; x < off.size(); ++x) off[x] += off[x - 1];
    s.g.entries.resize(off.back());
    std::vector<uint32_t> fill(off.begin(), off.end() - 1);
    endpoint* out = s.g.entries.data();
    for (uint64_t i = 0; i < pairs.size(); ++i) {
        if ((i + 1) % kProgressEvery == 0)
            std::printf("processed edge no: %llu\n", static_cast<unsigned long long>(i + 1));
        const Pair p = pairs[i];
        if (p.a == p.b) continue;
        out[fill[p.a]++] = {p.b, static_cast<int>(i)};
        out[fill[p.b]++] = {p.a, static_cast<int>(i)};
    }
}

// Keeps the first entry per neighbour in each list (its pair index is the first
// occurrence of that edge), renumbers pair indexes to edge ids in order of first
// occurrence and packs the lists. Returns the number of edges.
uint64_t dedupAndNumber(State& s, size_t pairCount) {
    std::vector<uint32_t>& off = s.g.offsets;
    std::vector<endpoint>& ent = s.g.entries;
    const int lists = s.n + 1;
    std::vector<int> lastOwner(static_cast<size_t>(lists), -1);
    std::vector<uint64_t> firstBits(pairCount / 64 + 1, 0);
    uint32_t write = 0;
    uint32_t begin = off[0];
    for (int x = 0; x < lists; ++x) {
        const uint32_t end = off[x + 1];
        off[x] = write;
        for (uint32_t i = begin; i < end; ++i) {
            const endpoint en = ent[i];
            if (lastOwner[en.u] == x) continue;
            lastOwner[en.u] = x;
            ent[write++] = en;
            if (x < en.u) firstBits[en.eid >> 6] |= uint64_t{1} << (en.eid & 63);
        }
        begin = end;
    }
    off[lists] = write;
    ent.resize(write);
    // Files that list every edge in both orders leave half the raw entries unused.
    if (ent.size() < ent.capacity() / 10 * 9) ent.shrink_to_fit();

    std::vector<uint32_t> rankBefore(firstBits.size());
    uint64_t edges = 0;
    for (size_t w = 0; w < firstBits.size(); ++w) {
        rankBefore[w] = static_cast<uint32_t>(edges);
        edges += static_cast<uint64_t>(std::popcount(firstBits[w]));
    }
    for (endpoint& en : ent) {
        const uint32_t p = static_cast<uint32_t>(en.eid);
        const uint64_t below = firstBits[p >> 6] & ((uint64_t{1} << (p & 63)) - 1);
        en.eid = static_cast<int>(rankBefore[p >> 6] + std::popcount(below));
    }
    return edges;
}

}  // namespace

void Readin_Graph(State& s, const std::string& path) {
    s.m = 0;
    s.dmax = 0;
    size_t pairCount = 0;
    {
        std::vector<Pair> pairs = readPairs(s, path);
        pairCount = pairs.size();
        fillRawLists(s, pairs);
    }
    const uint64_t edges = dedupAndNumber(s, pairCount);
    if (edges > static_cast<uint64_t>(INT_MAX / 2))
        common::fatal("%s: too many edges (%llu, at most %d)", path.c_str(),
                      static_cast<unsigned long long>(edges), INT_MAX / 2);
    s.m = static_cast<int>(2 * edges);

    s.eg.resize(edges);
    for (int x = 0; x < s.n; ++x)
        for (const endpoint& en : s.g[x])
            if (x < en.u) s.eg[en.eid] = {x, en.u};
    s.sup.allocate(edges);
    s.truss.allocate(edges);
    for (int x = 0; x < s.n; ++x) s.dmax = std::max(s.dmax, s.g.degree(x));
    s.eset.build(s.g, static_cast<int>(edges));
}

}  // namespace coretruss
