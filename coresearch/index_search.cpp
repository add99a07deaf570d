#include "coresearch/index_search.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <vector>

#include "common/error.h"
#include "common/file_read.h"
#include "common/folder_lock.h"
#include "common/progress.h"
#include "coretruss/community_report.h"
#include "coretruss/graph.h"
#include "coretruss/int_pairs.h"
#include "coretruss/kcore_search.h"

namespace coresearch {

namespace {

struct Query {
    int id;
    int k;
};

// Ends the process unless 0 <= id <= n.
void checkId(const std::string& path, int64_t line, int64_t id, int n) {
    if (id < 0 || id > n)
        common::fatal("%s line %lld: node id %lld outside 0 to %d", path.c_str(),
                      static_cast<long long>(line), static_cast<long long>(id), n);
}

// Ends the process unless 0 <= value <= INT_MAX.
void checkCount(const std::string& path, int64_t line, int64_t value, const char* what) {
    if (value < 0)
        common::fatal("%s line %lld: negative %s %lld", path.c_str(), static_cast<long long>(line),
                      what, static_cast<long long>(value));
    if (value > INT_MAX)
        common::fatal("%s line %lld: %s %lld is too large", path.c_str(),
                      static_cast<long long>(line), what, static_cast<long long>(value));
}

// The core number of every id 0..n; ids the file leaves out get 0.
std::vector<int> loadCoreIndex(int n, const std::string& path) {
    std::vector<int> coreness(static_cast<size_t>(n) + 1, 0);
    const std::string text = common::readFileOrDie(path);
    // -i replaces the file whole, so a cut last line means a damaged file, not a build in progress.
    if (!text.empty() && text.back() != '\n')
        common::fatal("%s ends inside a line: the file was cut; run -i again", path.c_str());
    coretruss::scanIntPairs(path, text, [&](int64_t id, int64_t c, int64_t line) {
        checkId(path, line, id, n);
        checkCount(path, line, c, "core number");
        coreness[id] = static_cast<int>(c);
    });
    return coreness;
}

std::vector<Query> loadQueries(int n, const std::string& path) {
    std::vector<Query> queries;
    const std::string text = common::readFileOrDie(path);
    coretruss::scanIntPairs(path, text, [&](int64_t id, int64_t k, int64_t line) {
        checkId(path, line, id, n);
        checkCount(path, line, k, "k");
        queries.push_back({static_cast<int>(id), static_cast<int>(k)});
    });
    return queries;
}

}  // namespace

int indexinputSearch(const std::string& dir) {
    common::FolderLock lock(dir);  // held until the last result is appended
    const std::string folder = dir + "corecom/";
    const std::string csv = dir + "core_query_index.csv";
    // Every input is read and checked before the first file is created.
    coretruss::State s;
    coretruss::ParsedGraph parsed;
    {
        common::Progress shown("coresearch: reading " + dir + "graph.txt");
        parsed = coretruss::readGraphPairs(s, dir + "graph.txt");
    }
    std::vector<int> coreness = loadCoreIndex(s.n, dir + "core_index.txt");
    const std::vector<Query> queries = loadQueries(s.n, dir + "core_querynodes.txt");

    bool ok = coretruss::createResultFolder(folder);
    ok = coretruss::writeCsvHeader(csv) && ok;

    std::printf("Graph loading...\n");
    {
        common::Progress shown("coresearch: loading " + dir + "graph.txt");
        coretruss::buildGraph(s, std::move(parsed));
    }
    std::printf("Core Index Loading...\n");
    s.coreness = std::move(coreness);
    coretruss::prepareKcoreSearch(s);

    for (const Query& q : queries) {
        std::printf("community search: id= %d, k=%d\n", q.id, q.k);
        const std::clock_t start = std::clock();
        coretruss::kcoreCommunitySearch(s, q.id, q.k);
        const std::clock_t stop = std::clock();
        const double ms = static_cast<double>(stop - start) / 1000000.0 * 1000.0;
        ok = coretruss::Print_kcoreCommunty(s, dir, folder, q.id, q.k, ms) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace coresearch
