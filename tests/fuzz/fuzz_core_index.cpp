// Fuzz target: "core_index.txt" through coresearch's search mode
// (`searchCoreIndex`), over a graph given with it.
//
// Input: graph.txt, separator, core_index.txt. The queries are fixed; the
// run writes its result folder and report into the scratch directory,
// cleared before each input.
#include "coresearch/index_search.h"
#include "tests/fuzz/fuzz_support.h"

const char fuzz::kProgram[] = "coresearch";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::writeBatchInput(data, size, {"graph.txt", "core_index.txt"})) return 0;
    fuzz::writeScratch("core_querynodes.txt", "0 1\n0 2\n1 3\n");
    fuzz::runReader([] { coresearch::searchCoreIndex(fuzz::scratchDir()); });
    return 0;
}
