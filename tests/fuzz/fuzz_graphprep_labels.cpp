// Fuzz target: "graph.txt" read as an edge list of names (graph-compact
// --labels). Every kept edge must join two different numbered names, each a
// non-empty run of bytes without blanks, numbered in order of first
// appearance without repeats.
#include <cstdlib>
#include <set>
#include <string>

#include "graphprep/label_edges.h"
#include "tests/fuzz/fuzz_support.h"

using namespace graphprep;

const char fuzz::kProgram[] = "graphprep";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeScratch("graph.txt", fuzz::splitInput(data, size, 1)[0]);
    LabelledEdges read;
    bool loaded = false;
    fuzz::runReader([&] {
        read = readLabelledEdges(fuzz::scratchDir());
        loaded = true;
    });
    if (!loaded) return 0;
    const int n = read.names.size();
    std::set<std::string_view> seen;
    for (int id = 0; id < n; ++id) {
        const std::string_view name = read.names.name(id);
        if (name.empty() || name.find_first_of(" \t\r\n") != std::string_view::npos ||
            !seen.insert(name).second)
            std::abort();
    }
    int next = 0;  // names are numbered as edges first name them
    read.edges.forEach([&](EdgeList::Edge& e) {
        if (e.u == e.v || e.u < 0 || e.v < 0 || e.u >= n || e.v >= n) std::abort();
        for (int end : {e.u, e.v}) {
            if (end > next) std::abort();
            if (end == next) ++next;
        }
    });
    if (next != n) std::abort();
    return 0;
}
