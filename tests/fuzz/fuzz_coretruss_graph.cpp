// Fuzz target: "graph.txt" through `coretruss::readGraph` (coresearch and
// trusssearch). A graph that loads must satisfy the loader's invariants.
#include <cstdlib>

#include "coretruss/graph.h"
#include "tests/fuzz/fuzz_support.h"

const char fuzz::kProgram[] = "coresearch";

namespace {

void checkInvariants(const coretruss::Graph& s) {
    if (s.adjacency.size() != s.n + 1 || s.adjacency.degree(s.n) != 0) std::abort();
    long long entries = 0;
    for (int x = 0; x <= s.n; ++x) {
        for (const coretruss::ListEntry& p : s.adjacency[x]) {
            if (p.u < 0 || p.u >= s.n || p.u == x) std::abort();
            if (p.eid < 0 || static_cast<size_t>(p.eid) >= s.edges.size()) std::abort();
            const coretruss::EdgeEnds& e = s.edges[p.eid];
            if (e.u != std::min(x, p.u) || e.v != std::max(x, p.u)) std::abort();
        }
        entries += s.adjacency.degree(x);
    }
    if (entries != s.m || s.m != 2 * static_cast<long long>(s.edges.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = fuzz::splitInput(data, size, 1)[0];
    // n is the largest id + 1; ids of a million or more are honoured by design.
    if (fuzz::namesLargeId(text, 1000000, 2147483646)) return 0;
    fuzz::writeScratch("graph.txt", text);
    fuzz::runReader(
        [&] { checkInvariants(coretruss::readGraph(fuzz::scratchDir() + "graph.txt")); });
    return 0;
}
