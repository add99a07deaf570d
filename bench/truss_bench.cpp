// Kernels of trusssearch: the bounded truss decomposition and the k-truss
// community search, on a synthetic graph of overlapping planted cliques
// (60,000 nodes, 4,000 cliques of 3 to 24 nodes over a random background of
// average degree 6; seeded, so every run sees the same graph).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "coretruss/graph.h"
#include "coretruss/truss_community.h"
#include "coretruss/truss_decomposition.h"
#include "coretruss/truss_supports.h"

namespace {

constexpr int kNodes = 60000;

// The graph, its decomposition and its community search, kept for the process.
struct Loaded {
    explicit Loaded(coretruss::Graph&& g)
        : graph(std::move(g)), truss(graph.edgeMap), search(graph) {}
    coretruss::Graph graph;
    coretruss::TrussDecomposition truss;
    coretruss::TrussCommunitySearch search;
};

Loaded& graph() {
    static Loaded* s = [] {
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> node(0, kNodes - 1);
        std::uniform_int_distribution<int> size(3, 24);
        std::string text;
        for (int i = 0; i < kNodes * 3; ++i)
            text += std::to_string(node(rng)) + " " + std::to_string(node(rng)) + "\n";
        std::vector<int> members;
        for (int c = 0; c < 4000; ++c) {
            members.resize(size(rng));
            for (int& x : members) x = node(rng);
            for (size_t i = 0; i < members.size(); ++i)
                for (size_t j = i + 1; j < members.size(); ++j)
                    text += std::to_string(members[i]) + " " + std::to_string(members[j]) + "\n";
        }
        char path[] = "/tmp/truss_bench_XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
        close(fd);
        auto* loaded = new Loaded(coretruss::readGraph(path));
        std::remove(path);
        return loaded;
    }();
    return *s;
}

// Arg: k. 3 peels levels 0 and 1 only; 1000 peels every level.
void BM_TrussDecomposition(benchmark::State& st) {
    Loaded& s = graph();
    int maxSupport = 0;
    for (auto _ : st) maxSupport = s.truss.upTo(static_cast<int>(st.range(0))).maxSupport;
    st.counters["edges"] = static_cast<double>(s.graph.edges.size());
    st.counters["maxsup"] = maxSupport;
}
BENCHMARK(BM_TrussDecomposition)->Arg(3)->Arg(1000)->Unit(benchmark::kMillisecond);

// The support count alone, with which every decomposition starts.
void BM_SupportCount(benchmark::State& st) {
    const coretruss::EdgeSet& es = graph().graph.edgeMap;
    int maxSupport = 0;
    for (auto _ : st) maxSupport = coretruss::largestSupport(coretruss::countOutSupports(es));
    st.counters["maxsup"] = maxSupport;
}
BENCHMARK(BM_SupportCount)->Unit(benchmark::kMillisecond);

// The search alone, from the node of largest degree, after one decomposition.
void BM_TrussCommunitySearch(benchmark::State& st) {
    Loaded& s = graph();
    const int k = static_cast<int>(st.range(0));
    const coretruss::TrussUpTo truss = s.truss.upTo(k);
    int q = 0;
    for (int x = 0; x < s.graph.n; ++x)
        if (s.graph.adjacency.degree(x) > s.graph.adjacency.degree(q)) q = x;
    size_t edges = 0;
    for (auto _ : st) {
        edges = 0;
        for (const std::vector<int>& c : s.search.around(truss.truss, q, k)) edges += c.size();
    }
    st.counters["community_edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_TrussCommunitySearch)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
