// Fuzz target: "truss_querynodes.txt" through trusssearch's batch
// (`runTrussSearch`), with the graph given with it.
//
// Input: graph.txt, separator, truss_querynodes.txt. The run writes its
// result folder and report into the scratch directory, cleared before each
// input.
#include "tests/fuzz/fuzz_support.h"
#include "trusssearch/truss_batch.h"

const char fuzz::kProgram[] = "trusssearch";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::writeBatchInput(data, size, {"graph.txt", "truss_querynodes.txt"})) return 0;
    fuzz::runReader([] { trusssearch::runTrussSearch(fuzz::scratchDir()); });
    return 0;
}
