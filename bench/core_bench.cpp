// Kernel benchmarks of coresearch: loading, core decomposition, edge-map
// lookups and k-core queries on an R-MAT graph (a = 0.57, b = c = 0.19) with a
// K5 component added, so that a one-community query on a large graph can be
// set against a query over most of the graph.
//
//   cmake -S . -B build-bench-suite -DSUITE_BENCH=ON && cmake --build build-bench-suite -j 4
//   build-bench-suite/bench/core_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/rmat_draws.h"
#include "coretruss/core_decomposition.h"
#include "coretruss/graph.h"
#include "coretruss/kcore_search.h"

namespace {

// A loaded graph, its core numbers and, for the whole graph, its search.
struct Loaded {
    coretruss::Graph graph;
    std::vector<int> core;
    std::unique_ptr<coretruss::KcoreSearch> search;
};

// Writes an R-MAT edge list of 2^scale nodes and 16 * 2^scale draws, plus a K5 on
// the ids 2^scale .. 2^scale + 4; returns its path.
std::string rmatFile(int scale) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("core_bench_rmat" + std::to_string(scale) + "_" + std::to_string(::getpid()) + ".txt"))
            .string();
    RmatDraws rmat(scale);
    std::string text;
    const long long draws = 16LL << scale;
    for (long long i = 0; i < draws; ++i) {
        const auto [u, v] = rmat.next();
        text += std::to_string(u) + ' ' + std::to_string(v) + '\n';
    }
    const long long k5 = 1LL << scale;
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            text += std::to_string(k5 + i) + ' ' + std::to_string(k5 + j) + '\n';
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Argument 1 of the load and decomposition benchmarks: 0 for the whole graph
// (trusssearch, coresearch -s), 1 for the neighbour lists alone (coresearch -i).
coretruss::GraphParts partsOf(int64_t arg) {
    return arg == 1 ? coretruss::GraphParts::neighbours : coretruss::GraphParts::all;
}

// One loaded and decomposed graph per scale and parts, kept for the process.
Loaded& loaded(int scale, coretruss::GraphParts parts = coretruss::GraphParts::all) {
    static std::map<std::pair<int, coretruss::GraphParts>, std::unique_ptr<Loaded>> cache;
    auto& s = cache[{scale, parts}];
    if (!s) {
        const std::string path = rmatFile(scale);
        s = std::make_unique<Loaded>();
        std::FILE* saved = stdout;
        stdout = std::fopen("/dev/null", "w");
        s->graph = coretruss::readGraph(path, parts);
        s->core = coretruss::coreNumbers(s->graph).core;
        std::fclose(stdout);
        stdout = saved;
        std::filesystem::remove(path);
        if (parts == coretruss::GraphParts::all)
            s->search = std::make_unique<coretruss::KcoreSearch>(s->graph.adjacency, s->core);
    }
    return *s;
}

void BM_ReadGraph(benchmark::State& st) {
    const std::string path = rmatFile(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        const coretruss::Graph graph = coretruss::readGraph(path, partsOf(st.range(1)));
        benchmark::DoNotOptimize(graph.m);
        st.counters["edges"] = graph.m / 2;
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadGraph)
    ->ArgsProduct({{16, 18}, {0, 1}})
    ->ArgNames({"scale", "neighbours_only"})
    ->Unit(benchmark::kMillisecond);

void BM_CoreDecomposition(benchmark::State& st) {
    const coretruss::Graph& graph =
        loaded(static_cast<int>(st.range(0)), partsOf(st.range(1))).graph;
    for (auto _ : st) benchmark::DoNotOptimize(coretruss::coreNumbers(graph));
}
BENCHMARK(BM_CoreDecomposition)
    ->ArgsProduct({{16, 18}, {0, 1}})
    ->ArgNames({"scale", "neighbours_only"})
    ->Unit(benchmark::kMillisecond);

void BM_EdgeSetFind(benchmark::State& st) {
    const coretruss::Graph& s = loaded(static_cast<int>(st.range(0))).graph;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> node(0, s.n - 1);
    std::uniform_int_distribution<int> edge(0, static_cast<int>(s.edges.size()) - 1);
    for (auto _ : st) {
        const auto& e = s.edges[edge(rng)];
        benchmark::DoNotOptimize(s.edgeMap.find(e.v, e.u));              // a hit
        benchmark::DoNotOptimize(s.edgeMap.find(node(rng), node(rng)));  // almost surely a miss
    }
    st.SetItemsProcessed(2 * st.iterations());
}
BENCHMARK(BM_EdgeSetFind)->Arg(16)->Arg(18);

// k-core query on the K5 (k = 4) and on a node of the innermost core (k = max core).
void BM_KcoreQuery(benchmark::State& st) {
    Loaded& s = loaded(static_cast<int>(st.range(0)));
    int q = 1 << st.range(0);  // first node of the K5
    int k = 4;
    if (st.range(1) == 1) {
        q = 0;
        for (int v = 1; v < s.graph.n; ++v)
            if (s.core[v] > s.core[q]) q = v;
        k = s.core[q];
    }
    size_t edges = 0;
    for (auto _ : st) edges = s.search->community(q, k).size();
    st.counters["community_edges"] = static_cast<double>(edges);
    st.counters["graph_edges"] = s.graph.m / 2;
}
BENCHMARK(BM_KcoreQuery)
    ->ArgsProduct({{16, 18}, {0, 1}})
    ->ArgNames({"scale", "innermost"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
