#include "tandor/densitygraph.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdio>

#include "common/error.h"
#include "tandor/unionfind.h"

namespace {

long long elapsedMicros(const timeval& a, const timeval& b) {
    return (static_cast<long long>(b.tv_sec) - a.tv_sec) * 1000000LL + (b.tv_usec - a.tv_usec);
}

// Number of set bits, inline (the portable builtin becomes a library call
// on targets built without a population-count instruction).
int bitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

void printLine(FILE* stream, const char* text) {
    std::fprintf(stream, "%s\n", text);
    std::fflush(stream);
}

// Answers of the current clique by shared set, forgotten in O(1) between
// cliques (a generation stamp per slot), so that a clique with few edges
// never pays for the table a clique with many edges once needed.
class SharedSetMemo {
   public:
    void clear() {
        ++generation_;
        used_ = 0;
    }

    // The slot of `key`; *fresh tells whether it was absent (its value then false).
    size_t find(uint64_t key, bool* fresh) {
        if (2 * (used_ + 1) > keys_.size()) grow();
        size_t mask = keys_.size() - 1;
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (stamps_[i] != generation_) {
                stamps_[i] = generation_;
                keys_[i] = key;
                values_[i] = false;
                ++used_;
                *fresh = true;
                return i;
            }
            if (keys_[i] == key) {
                *fresh = false;
                return i;
            }
        }
    }

    bool value(size_t slot) const { return values_[slot] != 0; }
    void set(size_t slot, bool v) { values_[slot] = v; }

   private:
    static size_t hash(uint64_t key) {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20);
    }

    void grow() {
        std::vector<uint64_t> keys = std::move(keys_);
        std::vector<uint32_t> stamps = std::move(stamps_);
        std::vector<uint8_t> values = std::move(values_);
        size_t size = std::max<size_t>(64, 2 * keys.size());
        keys_.assign(size, 0);
        stamps_.assign(size, 0);
        values_.assign(size, 0);
        uint32_t old = generation_;
        generation_ = 1;
        used_ = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (stamps[i] != old) continue;
            bool fresh;
            set(find(keys[i], &fresh), values[i] != 0);
        }
    }

    std::vector<uint64_t> keys_;
    std::vector<uint32_t> stamps_;
    std::vector<uint8_t> values_;
    uint32_t generation_ = 1;
    size_t used_ = 0;
};

// Decides, for the edges found while one clique u is scanned, whether the
// shared nodes S = u ∩ v all lie in some clique c0 < u (then the edge cannot
// enter the forest). Shared sets are bit masks over the positions of u's
// nodes; the masks of u's intersections with earlier cliques are gathered on
// the first test of a shared set of two or more nodes.
class EarlierCover {
   public:
    EarlierCover(const std::vector<std::vector<int>>& node2clique, size_t cliqueCount)
        : node2clique_(node2clique), earlierMask_(cliqueCount, 0) {}

    // `earlier[a]` = number of cliques below u that hold node a of u.
    void start(const std::vector<int>& clique, const std::vector<int>& earlier) {
        reset();
        clique_ = &clique;
        earlier_ = &earlier;
    }

    bool covered(uint64_t shared) {
        bool fresh;
        size_t slot = memo_.find(shared, &fresh);
        if (fresh) memo_.set(slot, search(shared));
        return memo_.value(slot);
    }

    void reset() {
        for (int c : gathered_) earlierMask_[c] = 0;
        gathered_.clear();
        memo_.clear();
        ready_ = false;
    }

   private:
    bool search(uint64_t shared) {
        // Only the earlier cliques of the member with the fewest can hold all of S.
        int best = -1;
        for (uint64_t bits = shared; bits; bits &= bits - 1) {
            int a = __builtin_ctzll(bits);
            if (best == -1 || (*earlier_)[a] < (*earlier_)[best]) best = a;
        }
        if ((*earlier_)[best] == 0) return false;
        gather();
        const std::vector<int>& list = node2clique_[(*clique_)[best]];
        for (int k = 0; k < (*earlier_)[best]; ++k)
            if ((earlierMask_[list[k]] & shared) == shared) return true;
        return false;
    }

    void gather() {
        if (ready_) return;
        ready_ = true;
        for (size_t a = 0; a < clique_->size(); ++a) {
            const std::vector<int>& list = node2clique_[(*clique_)[a]];
            for (int k = 0; k < (*earlier_)[a]; ++k) {
                int c = list[k];
                if (earlierMask_[c] == 0) gathered_.push_back(c);
                earlierMask_[c] |= uint64_t{1} << a;
            }
        }
    }

    const std::vector<std::vector<int>>& node2clique_;
    std::vector<uint64_t> earlierMask_;
    std::vector<int> gathered_;
    SharedSetMemo memo_;
    const std::vector<int>* clique_ = nullptr;
    const std::vector<int>* earlier_ = nullptr;
    bool ready_ = false;
};

// Counts the overlaps of every clique with the later ones (each pair once,
// from its lower clique), fills the kept edges into g.edges and counts all of
// them into g.edgeTotal; see the header for the pruning rule.
template <typename Mask>
void scanCliques(DensityGraph& g) {
    constexpr size_t kBits = 8 * sizeof(Mask);
    const int n = static_cast<int>(g.cliques.size());
    std::vector<int> cursor(g.node2clique.size(), 1);
    std::vector<int> earlier;
    std::vector<int> touched;
    touched.reserve(n);
    // Shared sets as bit masks over the positions of u's nodes (their
    // population count is the overlap) when pruning and u fits the mask;
    // plain counters otherwise.
    std::vector<Mask> sharedMask(g.prune ? n : 0, 0);
    std::vector<int> counter;  // sized on the first clique that needs it
    EarlierCover cover(g.node2clique, g.prune ? n : 0);
    g.edgeTotal = 0;
    for (int i = 0; i < n; ++i) {
        const std::vector<int>& clique = g.cliques[i];
        if (!clique.empty()) {
            touched.clear();
            earlier.resize(clique.size());
            const bool masks = g.prune && clique.size() <= kBits;
            if (!masks && counter.empty()) counter.assign(n, 0);
            for (size_t a = 0; a < clique.size(); ++a) {
                const int v = clique[a];
                earlier[a] = cursor[v] - 1;
                const int* list = g.node2clique[v].data();
                const size_t size = g.node2clique[v].size();
                if (masks) {
                    const Mask bit = static_cast<Mask>(Mask{1} << a);
                    for (size_t k = cursor[v]; k < size; ++k) {
                        if (k + 16 < size) __builtin_prefetch(&sharedMask[list[k + 16]], 1);
                        const int c = list[k];
                        const Mask old = sharedMask[c];
                        if (old == 0) touched.push_back(c);
                        sharedMask[c] = static_cast<Mask>(old | bit);
                    }
                } else {
                    for (size_t k = cursor[v]; k < size; ++k) {
                        const int c = list[k];
                        if (counter[c]++ == 0) touched.push_back(c);
                    }
                }
                ++cursor[v];
            }
            // Nodes of which u is the first clique: a shared set holding one
            // of them lies in no earlier clique.
            uint64_t firstOf = 0;
            bool firstOfSome = false;
            for (size_t a = 0; a < clique.size(); ++a) {
                if (earlier[a] != 0) continue;
                firstOfSome = true;
                if (a < 64) firstOf |= uint64_t{1} << a;
            }
            if (masks) cover.start(clique, earlier);
            for (int c : touched) {
                int m;
                bool keep = true;
                if (masks) {
                    const uint64_t shared = sharedMask[c];
                    sharedMask[c] = 0;
                    m = bitCount(shared);
                    keep = (shared & firstOf) != 0 || (m > 1 && !cover.covered(shared));
                } else {
                    m = counter[c];
                    counter[c] = 0;
                    // Without masks only a single shared node is decided: it
                    // has an earlier clique unless u is the first clique of one of its nodes.
                    if (g.prune && m == 1) keep = firstOfSome;
                }
                if (static_cast<uint64_t>(m) >= g.maxCliqueSize)
                    common::fatal(
                        "cliques %d and %d share %d nodes, more than the largest "
                        "clique size %llu allows",
                        i, c, m, static_cast<unsigned long long>(g.maxCliqueSize));
                ++g.edgeTotal;
                if (keep) g.edges[m].push_back(Edge{i, c});
            }
        }
        if (i % 100000 == 0) {
            std::printf("%d, %g\n", i, static_cast<double>(i) / static_cast<double>(n));
            std::fflush(stdout);
        }
    }
    cover.reset();
}

}  // namespace

void DensityGraph::getMST(std::string dir, unsigned long maxCliqueSize,
                          std::vector<std::vector<int>>& cliques, ForestLists& mst,
                          std::vector<std::vector<int>>& node2clique) {
    DensityGraph graph(maxCliqueSize, cliques, mst, node2clique);
    graph.buildGraph(dir);
    graph.maxSpanningTree();
}

void DensityGraph::buildGraph(std::string) {
    printLine(stdout, "building graph");
    edges.resize(maxCliqueSize);
    std::printf("maxCliqueSize: %llu\n", static_cast<unsigned long long>(maxCliqueSize));
    std::fflush(stdout);
    timeval start;
    gettimeofday(&start, nullptr);
    // The narrowest shared-set mask that holds every clique keeps the
    // per-clique array, touched once per incidence, small enough for the caches.
    if (maxCliqueSize <= 16) {
        scanCliques<uint16_t>(*this);
    } else if (maxCliqueSize <= 32) {
        scanCliques<uint32_t>(*this);
    } else {
        scanCliques<uint64_t>(*this);
    }
    timeval end;
    gettimeofday(&end, nullptr);
    std::printf("cag processing time, %lld us\n", elapsedMicros(start, end));
    double megabytes = static_cast<double>(12 * edgeTotal) / 1000000;
    std::printf("graph size: %g MB\n", megabytes);
    std::fflush(stdout);
    printLine(stdout, "finshing building ");
}

void DensityGraph::maxSpanningTree() {
    printLine(stderr, "Building max spanning tree");
    timeval start;
    gettimeofday(&start, nullptr);
    UF uf(static_cast<int>(cliques.size()));
    mst.clear();
    mst.resize(maxCliqueSize);
    for (size_t w = edges.size(); w-- > 1;) {
        for (const Edge& e : edges[w]) {
            if (!uf.connected(e.u, e.v)) {
                mst[w].emplace_back(e.u, e.v);
                uf.uni(e.u, e.v);
            }
        }
        std::vector<Edge>().swap(edges[w]);
    }
    edges.clear();
    timeval end;
    gettimeofday(&end, nullptr);
    std::printf("processing  time, %lld us\n", elapsedMicros(start, end));
    std::fflush(stdout);
    printLine(stderr, "finish buiding");
}
