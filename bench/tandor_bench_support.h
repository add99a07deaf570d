// What the tandor benchmarks share: the data folder they read and the clique
// listing that two of them time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/error.h"
#include "tandor/cliques.h"

namespace tandor::bench {

// The data folder named by TANDOR_BENCH_DIR (ending with '/'); ends the run
// when it is not set.
inline std::string benchDir() {
    const char* d = std::getenv("TANDOR_BENCH_DIR");
    if (!d) common::fatal("set TANDOR_BENCH_DIR to a data directory ending with '/'");
    return d;
}

// Lists the maximal cliques of the folder's graph into `cliques`, emptied
// first, as mode t calls the listing (graph reading included), and records
// their number as the benchmark's "cliques" counter.
inline void listCliques(benchmark::State& state, CliqueList& cliques) {
    cliques.clear();
    cliques = maximalCliques(benchDir()).cliques;
    state.counters["cliques"] = static_cast<double>(cliques.size());
}

}  // namespace tandor::bench
