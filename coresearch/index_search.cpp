#include "coresearch/index_search.h"

#include <cstdio>
#include <span>
#include <vector>

#include "common/error.h"
#include "common/file_read.h"
#include "coretruss/community_report.h"
#include "coretruss/graph.h"
#include "coretruss/int_pairs.h"
#include "coretruss/kcore_search.h"
#include "coretruss/query_batch.h"

namespace coresearch {

namespace {

// The core number of every id 0..n; ids the file leaves out get 0.
std::vector<int> loadCoreIndex(int n, const std::string& path) {
    std::vector<int> coreness(static_cast<size_t>(n) + 1, 0);
    const std::string text = common::readFileOrDie(path);
    // -i replaces the file whole, so a cut last line means a damaged file, not a build in progress.
    if (!text.empty() && text.back() != '\n')
        common::fatal("%s ends inside a line: the file was cut; run -i again", path.c_str());
    coretruss::scanIntPairs(path, text, [&](int64_t id, int64_t c, int64_t line) {
        coretruss::checkNodeId(path, line, id, n, "outside");
        coretruss::checkCount(path, line, c, "core number");
        coreness[id] = static_cast<int>(c);
    });
    return coreness;
}

constexpr coretruss::BatchFiles kFiles{
    "coresearch", "core_querynodes.txt",           "core_query_index.csv", "corecom/",
    "outside",    coretruss::reportCoreCommunities};

// A query's one community.
struct CoreAnswer {
    std::vector<int> community;
    std::span<const std::vector<int>> communities() const { return {&community, 1}; }
};

}  // namespace

int searchCoreIndex(const std::string& dir) {
    coretruss::QueryBatch batch(dir, kFiles);
    const std::vector<int> coreness = loadCoreIndex(batch.n(), dir + "core_index.txt");
    batch.readQueries();
    batch.setUp();
    std::printf("Core Index Loading...\n");
    coretruss::KcoreSearch search(batch.graph().adjacency, coreness);
    const bool ok = batch.run(
        [&](const coretruss::Query& q) { return CoreAnswer{search.community(q.id, q.k)}; });
    return ok ? 0 : 1;
}

}  // namespace coresearch
