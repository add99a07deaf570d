#include "trusssearch/truss_batch.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

#include "common/error.h"
#include "common/file_read.h"
#include "common/folder_lock.h"
#include "common/progress.h"
#include "coretruss/community_report.h"
#include "coretruss/graph.h"
#include "coretruss/int_pairs.h"
#include "coretruss/truss_community.h"
#include "coretruss/truss_decomposition.h"

namespace trusssearch {

namespace {

struct Query {
    int id;
    int k;
};

// Reads and checks the whole query file; node ids must lie in 0..n.
std::vector<Query> readQueries(const std::string& path, int n) {
    const std::string text = common::readFileOrDie(path);
    std::vector<Query> queries;
    coretruss::scanIntPairs(path, text, [&](int64_t id, int64_t k, int64_t line) {
        if (id < 0 || id > n)
            common::fatal("%s line %lld: node id %lld is outside 0 to %d", path.c_str(),
                          static_cast<long long>(line), static_cast<long long>(id), n);
        if (k < 0)
            common::fatal("%s line %lld: negative k %lld", path.c_str(),
                          static_cast<long long>(line), static_cast<long long>(k));
        if (k > std::numeric_limits<int>::max())
            common::fatal("%s line %lld: k %lld is too large", path.c_str(),
                          static_cast<long long>(line), static_cast<long long>(k));
        queries.push_back({static_cast<int>(id), static_cast<int>(k)});
    });
    return queries;
}

// Answers one query into s.comm; returns its processor time in milliseconds.
double answer(coretruss::State& s, const Query& q) {
    const std::clock_t start = std::clock();
    std::fill(s.truss.begin(), s.truss.end(), q.k);
    std::fill(s.sup.begin(), s.sup.end(), 0);
    coretruss::truss_decompostion_K(s, q.k);
    coretruss::ktrussCommunitySearch(s, q.id, q.k);
    const std::clock_t end = std::clock();
    return static_cast<double>(end - start) / 1000000.0 * 1000.0;
}

}  // namespace

int runTrussSearch(const std::string& dir) {
    const std::string queryPath = dir + "truss_querynodes.txt";
    const std::string csvPath = dir + "truss_query.csv";
    const std::string folder = dir + "trusscom/";
    common::FolderLock lock(dir);  // held until the last result is appended

    // Both inputs are read and checked before the first file is created.
    coretruss::State s;
    coretruss::ParsedGraph parsed;
    {
        common::Progress shown("trusssearch: reading " + dir + "graph.txt");
        parsed = coretruss::readGraphPairs(s, dir + "graph.txt");
    }
    const std::vector<Query> queries = readQueries(queryPath, s.n);

    bool ok = coretruss::createResultFolder(folder);
    ok = coretruss::writeCsvHeader(csvPath) && ok;

    std::printf("Graph loading...\n");
    {
        common::Progress shown("trusssearch: loading " + dir + "graph.txt");
        coretruss::buildGraph(s, std::move(parsed));
    }

    common::Progress shown("trusssearch: truss decomposition and search, queries done");
    for (size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        shown.set(static_cast<long long>(i), static_cast<long long>(queries.size()));
        std::printf("community search: id= %d, k=%d\n", q.id, q.k);
        const double ms = answer(s, q);
        ok = coretruss::Print_ktrussCommunty(s, dir, folder, q.id, q.k, ms) && ok;
        std::vector<unsigned char>().swap(s.del);
    }
    return ok ? 0 : 1;
}

}  // namespace trusssearch
