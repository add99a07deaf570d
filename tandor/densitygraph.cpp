#include "tandor/densitygraph.h"

#include <sys/time.h>

#include <cstdio>
#include <unordered_map>

#include "common/error.h"
#include "tandor/unionfind.h"

namespace {

long long elapsedMicros(const timeval& a, const timeval& b) {
    return (static_cast<long long>(b.tv_sec) - a.tv_sec) * 1000000LL + (b.tv_usec - a.tv_usec);
}

void printLine(FILE* stream, const char* text) {
    std::fprintf(stream, "%s\n", text);
    std::fflush(stream);
}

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
        auto [it, fresh] = memo_.try_emplace(shared, false);
        if (fresh) it->second = search(shared);
        return it->second;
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
    std::unordered_map<uint64_t, bool> memo_;
    const std::vector<int>* clique_ = nullptr;
    const std::vector<int>* earlier_ = nullptr;
    bool ready_ = false;
};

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
    const int n = static_cast<int>(cliques.size());
    timeval start;
    gettimeofday(&start, nullptr);
    std::vector<int> counter(n, 0);
    std::vector<int> cursor(node2clique.size(), 1);
    std::vector<int> touched;
    touched.reserve(n);
    std::vector<uint64_t> sharedMask(prune ? n : 0, 0);
    std::vector<int> earlier;
    EarlierCover cover(node2clique, prune ? n : 0);
    edgeTotal = 0;
    for (int i = 0; i < n; ++i) {
        const std::vector<int>& clique = cliques[i];
        if (!clique.empty()) {
            touched.clear();
            const bool masks = prune && clique.size() <= 64;
            earlier.resize(clique.size());
            for (size_t a = 0; a < clique.size(); ++a) {
                const int v = clique[a];
                const std::vector<int>& list = node2clique[v];
                earlier[a] = cursor[v] - 1;
                for (size_t k = cursor[v]; k < list.size(); ++k) {
                    const int c = list[k];
                    if (counter[c]++ == 0) touched.push_back(c);
                    if (masks) sharedMask[c] |= uint64_t{1} << a;
                }
                ++cursor[v];
            }
            // Nodes of which u is the first clique: a shared set holding one
            // of them lies in no earlier clique.
            uint64_t firstOf = 0;
            for (size_t a = 0; a < clique.size() && masks; ++a)
                if (earlier[a] == 0) firstOf |= uint64_t{1} << a;
            if (masks) cover.start(clique, earlier);
            for (int c : touched) {
                const int m = counter[c];
                counter[c] = 0;
                if (static_cast<uint64_t>(m) >= maxCliqueSize)
                    common::fatal("cliques %d and %d share %d nodes, more than the largest "
                                  "clique size %llu allows",
                                  i, c, m, static_cast<unsigned long long>(maxCliqueSize));
                ++edgeTotal;
                bool keep = true;
                if (masks) {
                    const uint64_t shared = sharedMask[c];
                    sharedMask[c] = 0;
                    keep = (shared & firstOf) != 0 || (m > 1 && !cover.covered(shared));
                } else if (prune && m == 1) {
                    keep = false;
                    for (size_t a = 0; a < clique.size() && !keep; ++a) keep = earlier[a] == 0;
                }
                if (keep) edges[m].push_back(Edge{i, c});

            }
        }
        if (i % 100000 == 0) {
            std::printf("%d, %g\n", i, static_cast<double>(i) / static_cast<double>(n));
            std::fflush(stdout);
        }
    }
    cover.reset();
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
