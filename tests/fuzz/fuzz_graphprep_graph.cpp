// Fuzz target: "graph.txt" through graphprep's lenient loader, `loadGraph`
// (what the jobs use). A graph that loads must have ascending, symmetric,
// loop-free rows whose ids lie in 0..n-1, and m must be the total of their
// lengths.
#include <algorithm>
#include <cstdlib>

#include "graphprep/graph.h"
#include "tests/fuzz/fuzz_support.h"

using namespace graphprep;

const char fuzz::kProgram[] = "graphprep";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = fuzz::splitInput(data, size, 1)[0];
    // n is the largest id + 1; ids of a million or more are honoured by design.
    if (fuzz::namesLargeId(text, 1000000, kMaxNodeId)) return 0;
    fuzz::writeScratch("graph.txt", text);
    Adjacency g;
    bool loaded = false;
    fuzz::runReader([&] {
        g = loadGraph(fuzz::scratchDir());
        loaded = true;
    });
    if (!loaded) return 0;
    if (g.neighbours.size() != static_cast<size_t>(g.n)) std::abort();
    long long total = 0;
    for (int u = 0; u < g.n; ++u) {
        auto row = g.neighbours[u];
        total += static_cast<long long>(row.size());
        for (size_t i = 0; i < row.size(); ++i) {
            int v = row[i];
            if (v < 0 || v >= g.n || v == u || (i > 0 && row[i - 1] >= v)) std::abort();
            auto back = g.neighbours[v];
            if (!std::binary_search(back.begin(), back.end(), u)) std::abort();
        }
    }
    if (total != g.m) std::abort();
    return 0;
}
