// Fuzz target: "core_querynodes.txt" through coresearch's search mode
// (`indexinputSearch`), with the graph and core index given with it.
//
// Input: graph.txt, core_index.txt, core_querynodes.txt, joined by the
// separator. The run writes its result folder and report into the scratch
// directory, cleared before each input.
#include "coresearch/index_search.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initReaders("coresearch");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz::splitInput(data, size, 3);
    if (fuzz::namesLargeId(parts[0], 1000000, 2147483646)) return 0;
    fuzz::clearScratch();
    fuzz::writeScratch("graph.txt", parts[0]);
    fuzz::writeScratch("core_index.txt", parts[1]);
    fuzz::writeScratch("core_querynodes.txt", parts[2]);
    fuzz::runReader([] { coresearch::indexinputSearch(fuzz::scratchDir()); });
    return 0;
}
