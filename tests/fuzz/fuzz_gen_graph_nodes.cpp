// Fuzz target: gen-graph's node-set files through `writeInducedEdgeFiles`.
//
// Input: graph.txt, separator, the node-set file. Each run reads the node set
// "ns1.txt" and writes the induced edge file "nsedge_1.txt", removed again.
#include <cstdio>

#include "graphprep/graph.h"
#include "tests/fuzz/fuzz_support.h"

using namespace graphprep;

const char fuzz::kProgram[] = "graphprep";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz::splitInput(data, size, 2);
    if (fuzz::namesLargeId(parts[0], 1000000, kMaxNodeId)) return 0;
    fuzz::writeScratch("graph.txt", parts[0]);
    fuzz::writeScratch("ns1.txt", parts[1]);
    fuzz::runReader([] { writeInducedEdgeFiles(fuzz::scratchDir(), "ns", 1); });
    std::remove((fuzz::scratchDir() + "nsedge_1.txt").c_str());
    return 0;
}
