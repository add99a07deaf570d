#include "trusssearch/truss_batch.h"

#include <algorithm>
#include <vector>

#include "common/progress.h"
#include "coretruss/community_report.h"
#include "coretruss/graph.h"
#include "coretruss/query_batch.h"
#include "coretruss/truss_community.h"
#include "coretruss/truss_decomposition.h"

namespace trusssearch {

namespace {

constexpr coretruss::BatchFiles kFiles{"trusssearch",     "truss_querynodes.txt",
                                       "truss_query.csv", "trusscom/",
                                       "is outside",      coretruss::Print_ktrussCommunty};

}  // namespace

int runTrussSearch(const std::string& dir) {
    coretruss::State s;
    coretruss::QueryBatch batch(dir, kFiles, s);
    batch.readQueries();
    batch.setUp();
    common::Progress shown("trusssearch: truss decomposition and search, queries done");
    const bool ok = batch.run(
        [&](const coretruss::Query& q) {
            std::fill(s.truss.begin(), s.truss.end(), q.k);
            coretruss::truss_decompostion_K(s, q.k);
            coretruss::ktrussCommunitySearch(s, q.id, q.k);
        },
        [&] { std::vector<unsigned char>().swap(s.del); }, &shown);
    return ok ? 0 : 1;
}

}  // namespace trusssearch
