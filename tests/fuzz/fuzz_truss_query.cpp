// Fuzz target: "truss_querynodes.txt" through trusssearch's batch
// (`runTrussSearch`), with the graph given with it.
//
// Input: graph.txt, separator, truss_querynodes.txt. The run writes its
// result folder and report into the scratch directory, cleared before each
// input.
#include "tests/fuzz/fuzz_support.h"
#include "trusssearch/truss_batch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initReaders("trusssearch");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz::splitInput(data, size, 2);
    if (fuzz::namesLargeId(parts[0], 1000000, 2147483646)) return 0;
    fuzz::clearScratch();
    fuzz::writeScratch("graph.txt", parts[0]);
    fuzz::writeScratch("truss_querynodes.txt", parts[1]);
    fuzz::runReader([] { trusssearch::runTrussSearch(fuzz::scratchDir()); });
    return 0;
}
