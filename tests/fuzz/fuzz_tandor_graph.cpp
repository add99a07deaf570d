// Fuzz target: "graph.meta" and "graph.e" through `loadGraph`, the reader of
// modes t, b and b2.
//
// Input: graph.meta, separator, graph.e. A graph that loads must satisfy the
// reader's contract: every listed node id lies in 0..n-1.
#include <cstdlib>

#include "tandor/cliques.h"
#include "tests/fuzz/fuzz_support.h"

using namespace tandor;

const char fuzz::kProgram[] = "tandor";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz::splitInput(data, size, 2);
    // n comes from graph.meta; a count of a million nodes or more is honoured by design.
    if (fuzz::namesLargeId(parts[0], 1000000, 2147483647)) return 0;
    fuzz::writeScratch("graph.meta", parts[0]);
    fuzz::writeScratch("graph.e", parts[1]);
    fuzz::runReader([] {
        AdjacencyArrays adj = loadGraph(fuzz::scratchDir());
        for (int x : adj.values())
            if (x < 0 || size_t(x) >= adj.size()) std::abort();
    });
    return 0;
}
