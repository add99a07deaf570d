// Fuzz target: the query files of tandor, "query1.txt" through
// `Tandor::loadQuery` and the same bytes as a query file of mode q through
// `readQueryFile`.
//
// Input: the bytes of the file. loadQuery must either load 1 to 10 one-node
// query sets or reject the file through `fatal`; readQueryFile must either
// reject it or give queries on increasing lines, each with k 0 or at least 2
// and its node ids ascending and distinct.
#include <algorithm>
#include <cstdlib>

#include "tandor/query_file.h"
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
    fuzz::runReader([&] {
        int line = 0;
        for (const QueryLine& q : readQueryFile(fuzz::scratchDir() + "query1.txt")) {
            if (q.line <= line || (q.k != 0 && q.k < 2)) std::abort();
            if (std::adjacent_find(q.nodes.begin(), q.nodes.end(), std::greater_equal<int>()) !=
                q.nodes.end())
                std::abort();
            line = q.line;
        }
    });
    return 0;
}
