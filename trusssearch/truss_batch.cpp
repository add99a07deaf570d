/*
 * Answers a file of (node, k) queries over one graph. QueryBatch drives the loop, and for each
 * query the callback peels the graph up to k, then searches the resulting truss values around the
 * node. The decomposition and search objects are built once from the loaded graph and shared by
 * the queries.
 */
#include "trusssearch/truss_batch.h"

#include <span>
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
                                       "is outside",      coretruss::reportTrussCommunities};

// A query's communities, and the decomposition's peeled flags, which are
// released with them once the query is reported.
struct TrussAnswer {
    coretruss::TrussUpTo values;
    std::vector<std::vector<int>> found;
    std::span<const std::vector<int>> communities() const { return found; }
};

}  // namespace

int runTrussSearch(const std::string& dir) {
    coretruss::QueryBatch batch(dir, kFiles);
    // Must come before setUp, which creates the output folder and CSV header, so a rejected query
    // file changes nothing on disk.
    batch.readQueries();
    batch.setUp();
    coretruss::Graph& graph = batch.graph();
    coretruss::TrussDecomposition decomposition(graph.edgeMap);
    coretruss::TrussCommunitySearch search(graph);
    common::Progress shown("trusssearch: truss decomposition and search, queries done");
    const bool ok = batch.run(
        [&](const coretruss::Query& q) {
            // Bounding at k still separates the k-truss: for k = 4 an edge of trussness 6 gets 4,
            // while one of trussness 3 keeps 3.
            TrussAnswer answer{decomposition.upTo(q.k), {}};
            answer.found = search.around(answer.values.truss, q.id, q.k);
            return answer;
        },
        &shown);
    return ok ? 0 : 1;
}

}  // namespace trusssearch
