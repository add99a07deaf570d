// Fuzz target: "graph.txt" through graphprep's lenient loader, both
// `Graph::get_graph_from_txt` and `Graph::load` (what the jobs use). A graph
// that loads must have ascending, symmetric, loop-free lists, and both entry
// points must agree.
#include <cstdlib>
#include <vector>

#include "graphprep/graph.h"
#include "tests/fuzz/fuzz_support.h"

using namespace graphprep;

const char fuzz::kProgram[] = "graphprep";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = fuzz::splitInput(data, size, 1)[0];
    // n is the largest id + 1; ids of a million or more are honoured by design.
    if (fuzz::namesLargeId(text, 1000000, kMaxNodeId)) return 0;
    fuzz::writeScratch("graph.txt", text);
    std::vector<std::vector<int>> adj;
    int n = -1;
    long long m = -1;
    bool listsLoaded = false;
    fuzz::runReader([&] {
        Graph::get_graph_from_txt(fuzz::scratchDir(), adj, n, m);
        listsLoaded = true;
    });
    Adjacency flat;
    bool flatLoaded = false;
    fuzz::runReader([&] {
        flat = Graph::load(fuzz::scratchDir());
        flatLoaded = true;
    });
    if (listsLoaded != flatLoaded) std::abort();
    if (!flatLoaded) return 0;
    if (n != flat.n || m != flat.m || adj.size() < static_cast<size_t>(n)) std::abort();
    for (int u = 0; u < n; ++u) {
        auto row = flat.neighbours[u];
        if (std::vector<int>(row.begin(), row.end()) != adj[u]) std::abort();
        for (size_t i = 0; i < row.size(); ++i) {
            int v = row[i];
            if (v < 0 || v >= n || v == u || (i > 0 && row[i - 1] >= v)) std::abort();
        }
    }
    return 0;
}
