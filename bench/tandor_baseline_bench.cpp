// Mode b's per-query cost beside mode t's clique listing, on one data directory
// (graph.meta, graph.e and query1.txt), in one run:
//   TANDOR_BENCH_DIR=DIR/ build-bench-suite/bench/tandor_baseline_bench
//       --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// (one command line).
// ModeTListing is maximalCliques into a fresh list, as the index build
// calls it (graph reading included). ModeBListing is the same listing as one
// `baseline` call makes it: into the program-wide list, after an earlier query
// left its cliques, node lists and clique graph behind. ModeBQuery is one whole
// `baseline` call, the interval runBaseline times, on the queries of
// query1.txt in turn; its result lines go to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "bench/tandor_bench_support.h"
#include "tandor/baseline.h"
#include "tandor/cliques.h"
#include "tandor/tandor.h"

using namespace tandor;
using tandor::bench::benchDir;

namespace {

QueryGroup& queries() {
    static Tandor tandor = [] {
        Tandor t;
        t.loadQuery(benchDir());
        return t;
    }();
    return tandor.queryNodeSets[0];
}

// Standard output sent to /dev/null for the lifetime of the object.
class QuietStdout {
   public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }

   private:
    int saved_;
};

// The state of a running mode b, shared by the benchmarks as in one run.
Tandor& run() {
    static Tandor tandor;
    return tandor;
}

// One whole query, so that the baseline state is that of a running mode b.
void answerOne(size_t j) {
    QueryGroup& group = queries();
    run().output_name =
        benchDir() + "output_clique_" + std::to_string(j % group.size() + 1) + ".txt";
    reportBaselineAnswer(baseline(run().baselines, group[j % group.size()], benchDir()),
                         run().output_name);
}

void ModeTListing(benchmark::State& state) {
    for (auto _ : state) {
        CliqueList list;
        bench::listCliques(state, list);
    }
}

void ModeBListing(benchmark::State& state) {
    QuietStdout quiet;
    answerOne(0);
    for (auto _ : state) bench::listCliques(state, run().baselines.cliques);
}

void ModeBQuery(benchmark::State& state) {
    QuietStdout quiet;
    size_t j = 0;
    for (auto _ : state) answerOne(j++);
}

}  // namespace

BENCHMARK(ModeTListing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ModeBListing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ModeBQuery)->Unit(benchmark::kMillisecond)->Iterations(10);
