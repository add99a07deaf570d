// Phases of tandor's index build on one data directory, one iteration each:
//   TANDOR_BENCH_DIR=data/pa/ build-bench-suite/bench/tandor_build_bench
// ReadGraphFile and FscanfLoop read the same graph.e with the same acceptance
// rule (stop at the first record that is not two integers); GetMaxCliques is
// the whole clique listing (reading included, as igraph's peer times only its
// enumeration, see tandor_build_compare.sh); DensityGraph, OATTree and
// NodeLists run on the cliques of the directory. Progress lines of the build
// go to standard output and are dropped by the script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/tandor_bench_support.h"
#include "common/error.h"
#include "tandor/cliques.h"
#include "tandor/density_graph.h"
#include "tandor/index_files.h"
#include "tandor/oat_build.h"
#include "tandor/tandor.h"

using namespace tandor;
using tandor::bench::benchDir;

namespace {

struct Built {
    CliqueList cliques;
    uint64_t maxCliqueSize = 0;
    int n = 0;
    NodeCliqueLists node2clique;
};

Built& built() {
    static Built b = [] {
        Built x;
        MaximalCliques found = maximalCliques(benchDir());
        x.cliques = std::move(found.cliques);
        x.maxCliqueSize = found.largest;
        x.n = found.nodes;
        x.node2clique = cliquesOfNodes(x.cliques, x.n);
        return x;
    }();
    return b;
}

void ReadGraphFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readGraphFile(benchDir()).ends.size());
}

void FscanfLoop(benchmark::State& state) {
    for (auto _ : state) {
        FILE* f = std::fopen((benchDir() + "graph.e").c_str(), "r");
        if (!f) common::fatal("cannot open graph.e");
        std::vector<int> ends;
        int u;
        int v;
        while (std::fscanf(f, "%d %d", &u, &v) == 2) {
            ends.push_back(u);
            ends.push_back(v);
        }
        std::fclose(f);
        benchmark::DoNotOptimize(ends.size());
    }
}

void GetMaxCliques(benchmark::State& state) {
    for (auto _ : state) {
        CliqueList cliques;
        bench::listCliques(state, cliques);
    }
}

void Enumerate(benchmark::State& state) {
    AdjacencyArrays graph = loadGraph(benchDir());
    for (auto _ : state) {
        DegeneracyOrder order = degeneracyOrder(graph);
        benchmark::DoNotOptimize(listMaximalCliques(order).cliques.size());
    }
}

void NodeLists(benchmark::State& state) {
    Built& b = built();
    for (auto _ : state) benchmark::DoNotOptimize(cliquesOfNodes(b.cliques, b.n).size());
}

// The lines mode t prints, as a run prints them.
BuildLines lines;

void DensityGraphAndForest(benchmark::State& state) {
    Built& b = built();
    for (auto _ : state) {
        ForestLists mst;
        benchmark::DoNotOptimize(densityForest(b.maxCliqueSize, b.cliques, b.node2clique, lines));
    }
}

void OATTreeAndFiles(benchmark::State& state) {
    Built& b = built();
    const ForestLists mst = densityForest(b.maxCliqueSize, b.cliques, b.node2clique, lines);
    for (auto _ : state) {
        writeIndex(benchDir(), buildTree(mst, b.cliques, b.node2clique, lines), b.cliques,
                   b.node2clique);
    }
}

}  // namespace

BENCHMARK(ReadGraphFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FscanfLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GetMaxCliques)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Enumerate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NodeLists)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DensityGraphAndForest)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OATTreeAndFiles)->Unit(benchmark::kMillisecond)->Iterations(1);
