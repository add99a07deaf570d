// Fuzz target: the four index files through `loadIndex`, and the index
// queries on whatever it accepts.
//
// Input: index.bin, meta.bin, mc.bin, imci.bin, joined by the separator; the
// manifest index.sum is written to match them. An
// index that loads must answer one-node and two-node queries (what modes o,
// i and q run, q with and without k) without a crash, a hang or an
// out-of-range access.
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "tandor/community_query.h"
#include "tandor/index_files.h"
#include "tandor/index_manifest.h"
#include "tandor/index_query.h"
#include "tandor/naive_index_query.h"
#include "tests/fuzz/fuzz_support.h"

using namespace tandor;

const char fuzz::kProgram[] = "tandor";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz::splitInput(data, size, 4);
    const char* names[] = {"index.bin", "meta.bin", "mc.bin", "imci.bin"};
    // A manifest that matches the four parts, so that the checks of their contents are reached.
    indexsum::Manifest sums;
    for (int i = 0; i < 4; ++i) {
        fuzz::writeScratch(names[i], parts[i]);
        std::vector<int> words(parts[i].size() / 4);
        if (!words.empty()) std::memcpy(words.data(), parts[i].data(), words.size() * 4);
        indexsum::Checksum c;
        c.add(words.data(), words.size());
        sums[i] = {parts[i].size(), c.value()};
    }
    fuzz::writeScratch(indexsum::kManifest, indexsum::format(sums));
    OatIndex index;
    fuzz::runReader([&] { index = loadIndex(fuzz::scratchDir()); });
    int nodes = static_cast<int>(index.nodeCount());
    std::vector<std::set<int>> queries;
    for (int v = 0; v < nodes && v < 4; ++v) queries.push_back({v});
    if (nodes >= 2) queries.push_back({0, nodes - 1});
    // The first rejection ends the run, as it ends the program.
    fuzz::runReader([&] {
        IndexQuery indexQuery(index);
        NaiveIndexQuery naiveQuery(index);
        CommunityQuery communityQuery(index);
        for (std::set<int>& q : queries) {
            checkQueryNodes(index, q);
            indexQuery.queryProcess(q);
            naiveQuery.queryNaiveProcess(q);
            const std::vector<int> ids(q.begin(), q.end());
            for (int k : {0, 2, 3}) communityQuery.find(ids, k);
        }
    });
    return 0;
}
