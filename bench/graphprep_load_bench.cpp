// Kernel benchmark of graphprep's lenient loader: loadGraph on a published-
// style edge list (a "#" header, tab-separated columns with a weight column,
// carriage returns, both orientations of every edge) of an R-MAT graph
// (a = 0.57, b = c = 0.19, 16 draws per node). The loader's progress lines
// show between the timing rows.
//
//   cmake -S . -B build-bench-suite -DSUITE_BENCH=ON && cmake --build build-bench-suite -j 4
//   build-bench-suite/bench/graphprep_load_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/rmat_draws.h"
#include "graphprep/graph.h"

using namespace graphprep;

namespace {

// Writes DIR/graph.txt for 2^scale nodes into a fresh temporary folder; returns DIR + "/".
std::string publishedStyleGraph(int scale) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("graphprep_load_bench_" + std::to_string(scale) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    RmatDraws rmat(scale);
    std::string text = "# Undirected graph\r\n# FromNodeId\tToNodeId\tWeight\r\n";
    const long long draws = 16LL << scale;
    for (long long i = 0; i < draws; ++i) {
        const auto [u, v] = rmat.next();
        text += std::to_string(u) + '\t' + std::to_string(v) + "\t1\r\n";
        text += std::to_string(v) + '\t' + std::to_string(u) + "\t1\r\n";
    }
    std::ofstream(dir / "graph.txt", std::ios::binary) << text;
    return dir.string() + "/";
}

void BM_GraphprepLoad(benchmark::State& state) {
    const std::string dir = publishedStyleGraph(static_cast<int>(state.range(0)));
    long long lines = 0;
    for (auto _ : state) {
        Adjacency adj = loadGraph(dir);
        lines = adj.m;
        benchmark::DoNotOptimize(adj.neighbours.values().data());
    }
    state.counters["adjacency entries"] = static_cast<double>(lines);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GraphprepLoad)->Arg(16)->Arg(18)->Unit(benchmark::kMillisecond);

}  // namespace
