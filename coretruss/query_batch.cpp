/*
 * Loads a batch's graph and queries and prepares its output, for `run` in the header to answer.
 * The constructor parses the edge pairs, whose n bounds the ids `readQueries` accepts, and `setUp`
 * consumes those pairs to build the graph.
 */
#include "coretruss/query_batch.h"

#include "common/error.h"
#include "common/file_read.h"
#include "coretruss/community_report.h"
#include "coretruss/int_pairs.h"

namespace coretruss {

void detail::idOutside(const std::string& path, int64_t line, int64_t id, int n,
                       const char* outside) {
    common::fatalAt(path, line, "node id %lld %s 0 to %d", static_cast<long long>(id), outside, n);
}

void detail::badCount(const std::string& path, int64_t line, int64_t value, const char* what) {
    if (value < 0)
        common::fatalAt(path, line, "negative %s %lld", what, static_cast<long long>(value));
    // `checkCount` calls this only for values out of range, so here value exceeds INT_MAX, as
    // 2147483648 does.
    common::fatalAt(path, line, "%s %lld is too large", what, static_cast<long long>(value));
}

// The lock reads dir_, since dir is already moved from; this needs dir_ declared before lock_.
QueryBatch::QueryBatch(std::string dir, const BatchFiles& files)
    : dir_(std::move(dir)), files_(files), lock_(dir_) {
    common::Progress shown(std::string(files_.program) + ": reading " + dir_ + "graph.txt");
    parsed_ = readGraphPairs(dir_ + "graph.txt");
}

void QueryBatch::readQueries() {
    const std::string path = dir_ + files_.queries;
    const std::string text = common::readFileOrDie(path);
    scanIntPairs(path, text, [&](int64_t id, int64_t k, int64_t line) {
        checkNodeId(path, line, id, parsed_.n, files_.outside);
        checkCount(path, line, k, "k");
        queries_.push_back({static_cast<int>(id), static_cast<int>(k)});
    });
}

void QueryBatch::setUp() {
    ok_ = createResultFolder(dir_ + files_.folder);
    // The call stands left of && so that the header is attempted even after the folder failed.
    ok_ = writeCsvHeader(dir_ + files_.csv) && ok_;
    std::printf("Graph loading...\n");
    common::Progress shown(std::string(files_.program) + ": loading " + dir_ + "graph.txt");
    graph_ = buildGraph(std::move(parsed_));
}

}  // namespace coretruss
