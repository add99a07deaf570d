// Fuzz target: "truss_querynodes.txt" through trusssearch's batch
// (`runTrussSearch`), with the graph given with it.
//
// Input: graph.txt, separator, truss_querynodes.txt. The run writes its
// result folder and report into the scratch directory, cleared before each
// input.
//
// Every query runs its own decomposition, whose arrays span every node id
// (n = largest id + 1): a batch costs about queries x n by design, a few
// seconds under the fuzzer's instrumentation for a hundred queries on ids
// near a million. Inputs whose ids reach kIdsTimesQueries / queries are
// skipped, as writeBatchInput skips ids of a million or more; ids beyond what
// the reader accepts are still read, and must be rejected.
#include <algorithm>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"
#include "trusssearch/truss_batch.h"

const char fuzz::kProgram[] = "trusssearch";

namespace {
constexpr int64_t kIdsTimesQueries = 4'000'000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::splitInput(data, size, 2);
    const int64_t queries = std::count(parts[1].begin(), parts[1].end(), '\n') + 1;
    if (fuzz::namesLargeId(parts[0], kIdsTimesQueries / queries, 2147483646)) return 0;
    if (!fuzz::writeBatchInput(data, size, {"graph.txt", "truss_querynodes.txt"})) return 0;
    fuzz::runReader([] { trusssearch::runTrussSearch(fuzz::scratchDir()); });
    return 0;
}
