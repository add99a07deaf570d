// Fuzz target: "query1.txt" through `Tandor::loadQuery`.
//
// Input: the bytes of the file. Every input must either load 1 to 10
// one-node query sets or be rejected through `fatal`.
#include <cstdlib>

#include "tandor/tandor.h"
#include "tests/fuzz/fuzz_support.h"

using namespace tandor;

const char fuzz::kProgram[] = "tandor";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeScratch("query1.txt", fuzz::splitInput(data, size, 1)[0]);
    Tandor t;
    fuzz::runReader([&] {
        t.loadQuery(fuzz::scratchDir());
        if (t.queryNodeSets.size() != 1) std::abort();
        size_t loaded = t.queryNodeSets[0].size();
        if (loaded < 1 || loaded > 10) std::abort();
    });
    return 0;
}
