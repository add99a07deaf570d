// The batch run of (node, k) queries shared by coresearch -s and trusssearch.
//
// A QueryBatch takes the data folder's lock (held while it lives, so that no
// other run changes the folder's files meanwhile) and reads and checks
// dir + "graph.txt" (common/progress.h line "<program>: reading ..."). The
// program then reads its other inputs, `readQueries` reads and checks the
// query file in full, and only then `setUp` creates the result folder
// (printing "Output folder created!" or "Failed to create output folder."),
// appends the CSV header, prints "Graph loading..." and builds the graph. A
// rejected input therefore ends the process, status 1, before any file is
// created or changed.
//
// `run` answers the queries in file order. Per query it prints "community
// search: id= <id>, k=<k>", times `search(query)` alone in processor
// milliseconds, and appends the CSV row and the community file through the
// program's report writer. The search returns its answer: anything whose
// `communities()` gives the query's communities (edge ids), and which may hold
// more of what the search computed; it is released after the report, outside
// the timed interval. Returns false when any
// result file could not be written (each failure is reported on standard
// error and the remaining queries still run), or when `setUp` found the
// result folder or the CSV unusable.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "common/folder_lock.h"
#include "common/progress.h"
#include "coretruss/graph.h"

namespace coretruss {

struct Query {
    int id;
    int k;
};

// Processor milliseconds between two `std::clock` readings.
inline double processorMs(std::clock_t start, std::clock_t stop) {
    return static_cast<double>(stop - start) / CLOCKS_PER_SEC * 1000.0;
}

namespace detail {
[[noreturn]] void idOutside(const std::string& path, int64_t line, int64_t id, int n,
                            const char* outside);
[[noreturn]] void badCount(const std::string& path, int64_t line, int64_t value, const char* what);
}  // namespace detail

// Ends the process unless 0 <= id <= n: "<path> line <L>: node id <id>
// <outside> 0 to <n>", `outside` being the program's wording.
inline void checkNodeId(const std::string& path, int64_t line, int64_t id, int n,
                        const char* outside) {
    if (id < 0 || id > n) detail::idOutside(path, line, id, n, outside);
}

// Ends the process unless 0 <= value <= INT_MAX: "<path> line <L>: negative
// <what> <value>" or "<path> line <L>: <what> <value> is too large".
inline void checkCount(const std::string& path, int64_t line, int64_t value, const char* what) {
    if (value < 0 || value > INT_MAX) detail::badCount(path, line, value, what);
}

struct BatchFiles {
    const char* program;  // "coresearch", "trusssearch": the progress lines' prefix
    const char* queries;  // the query file, "core_querynodes.txt"
    const char* csv;      // the CSV report, "core_query_index.csv"
    const char* folder;   // the result folder, "corecom/"
    const char* outside;  // the node-id message's wording: "outside", "is outside"
    // The report writer: reportCoreCommunities or reportTrussCommunities.
    bool (*report)(std::span<const EdgeEnds> edges, std::span<const std::vector<int>> communities,
                   const std::string& dir, const std::string& folder, int id, int k, double ms);
};

class QueryBatch {
   public:
    QueryBatch(std::string dir, const BatchFiles& files);

    // n of the graph read (largest id + 1).
    int n() const { return parsed_.n; }
    // Reads the (node id, k) pairs of the query file: ids in 0..n, k in 0..INT_MAX.
    void readQueries();
    // Creates the result folder and the CSV header, then builds the graph.
    void setUp();
    // The graph built by setUp.
    const Graph& graph() const { return graph_; }
    Graph& graph() { return graph_; }

    template <class Search>
    bool run(Search search, common::Progress* shown = nullptr) {
        const std::string folder = dir_ + files_.folder;
        for (size_t i = 0; i < queries_.size(); ++i) {
            const Query& q = queries_[i];
            if (shown)
                shown->set(static_cast<long long>(i), static_cast<long long>(queries_.size()));
            std::printf("community search: id= %d, k=%d\n", q.id, q.k);
            const std::clock_t start = std::clock();
            const auto answer = search(q);
            const std::clock_t stop = std::clock();
            const std::span<const EdgeEnds> edges(graph_.edges.data(), graph_.edges.size());
            ok_ = files_.report(edges, answer.communities(), dir_, folder, q.id, q.k,
                                processorMs(start, stop)) &&
                  ok_;
        }
        return ok_;
    }

   private:
    std::string dir_;
    BatchFiles files_;
    common::FolderLock lock_;
    ParsedGraph parsed_;
    Graph graph_;
    std::vector<Query> queries_;
    bool ok_ = true;
};

}  // namespace coretruss
