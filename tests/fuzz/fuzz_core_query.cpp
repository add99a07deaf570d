// Fuzz target: "core_querynodes.txt" through coresearch's search mode
// (`searchCoreIndex`), with the graph and core index given with it.
//
// Input: graph.txt, core_index.txt, core_querynodes.txt, joined by the
// separator. The run writes its result folder and report into the scratch
// directory, cleared before each input.
#include "coresearch/index_search.h"
#include "tests/fuzz/fuzz_support.h"

const char fuzz::kProgram[] = "coresearch";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool written =
        fuzz::writeBatchInput(data, size, {"graph.txt", "core_index.txt", "core_querynodes.txt"});
    if (!written) return 0;
    fuzz::runReader([] { coresearch::searchCoreIndex(fuzz::scratchDir()); });
    return 0;
}
