// The query modes of `tandor` over the OAT index, and their query sets.
//
// Query sets: "query1.txt" holds decimal node ids separated by white space;
// the first 10 are the queries, each a one-node query set, in file order, and
// anything after the tenth is ignored. A file that ends early, or a token that
// is not a 32-bit decimal integer, ends the reading: the ids read before it
// are loaded and the count is reported on standard error. A file without any
// id ends the process with status 1, and so does a missing file (with the
// message "generate query node set please" on standard output).
//
// Modes "o" and "i" load the index, refuse (status 1) any query node that is
// not a node of the index before anything is timed, then time each query
// (wall clock, microseconds) and print the group's statistics; a group
// without queries prints none. Mode "g" writes the random query files
// "query_100_<s>.txt" for s = 2, 5, 10, 20, 30, drawing nodes that lie in a
// clique of the index.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/file_read.h"
#include "common/int_scan.h"
#include "common/progress.h"
#include "tandor/index_files.h"
#include "tandor/index_query.h"
#include "tandor/naive_index_query.h"
#include "tandor/query_file.h"
#include "tandor/tandor.h"
#include "tandor/timing.h"

namespace tandor {

namespace {

constexpr int kQueriesPerFile = 10;
constexpr int kLinesPerQueryFile = 20;
// The label of query group i is the query size of the generated file it would come from.
constexpr int kGroupLabels[] = {2, 5, 10, 20, 30};

// Why the scan of "query1.txt" stopped early, for the message.
struct ScanStop {
    bool badToken = false;
    int line = 1;
    std::string token;
};

// Reads up to `limit` ids from `text` into `ids`; fills `stop` when fewer were found.
void scanIds(const std::string& text, int limit, std::vector<int>& ids, ScanStop& stop) {
    size_t pos = 0;
    while (static_cast<int>(ids.size()) < limit) {
        while (pos < text.size() && common::isSpace(text[pos])) {
            if (text[pos] == '\n') ++stop.line;
            ++pos;
        }
        if (pos == text.size()) return;
        size_t end = pos;
        while (end < text.size() && !common::isSpace(text[end])) ++end;
        std::string token = text.substr(pos, end - pos);
        int id;
        if (!parseNodeId(token, id)) {
            stop.badToken = true;
            stop.token = token.size() > 20 ? token.substr(0, 20) + "..." : token;
            return;
        }
        ids.push_back(id);
        pos = end;
    }
}

void printAndFlush(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace

void Tandor::loadQuery(std::string dir) {
    if (queryNodeSets.empty()) queryNodeSets.emplace_back();
    queryNodeSets.resize(1);
    std::string path = dir + "query" + std::to_string(1) + ".txt";
    std::string text;
    if (!common::readTextFile(path, text)) {
        throw common::Error::onStandardOutput("generate query node set please");
    }
    std::vector<int> ids;
    ScanStop stop;
    scanIds(text, kQueriesPerFile, ids, stop);
    if (ids.empty()) {
        if (stop.badToken)
            common::fatal("%s line %d: \"%s\" is not a node id; no query loaded", path.c_str(),
                          stop.line, stop.token.c_str());
        common::fatal("%s holds no query node id", path.c_str());
    }
    if (static_cast<int>(ids.size()) < kQueriesPerFile) {
        if (stop.badToken)
            common::warn("%s line %d: \"%s\" is not a node id; %zu queries loaded", path.c_str(),
                         stop.line, stop.token.c_str(), ids.size());
        else
            common::warn("%s holds %zu query node ids, not %d; %zu queries loaded", path.c_str(),
                         ids.size(), kQueriesPerFile, ids.size());
    }
    for (int id : ids) queryNodeSets[0].push_back(QueryNodeSet{id});
}

// Only the first five groups have a label; loadQuery leaves exactly one.
void Tandor::printQueryNodeSet() {
    size_t groups = std::min(queryNodeSets.size(), std::size(kGroupLabels));
    for (size_t i = 0; i < groups; ++i) {
        std::printf("SIZE: %d\n", kGroupLabels[i]);
        std::fflush(stdout);
        const QueryGroup& group = queryNodeSets[i];
        size_t shown = std::min<size_t>(group.size(), 20);
        for (size_t k = 0; k < shown; ++k) {
            for (int v : group[k]) std::printf("%d, ", v);
            printAndFlush("\n");
        }
        printAndFlush("\n");
    }
}

namespace {

void printIntegerStatistics(const std::vector<int64_t>& times) {
    TimeStats stats = integerTimeStats(times);
    std::printf("avg: %lld, var is : %lld \n", static_cast<long long>(stats.avg),
                static_cast<long long>(stats.var));
}

void printFloatingAverage(const std::vector<int64_t>& times) {
    std::printf("average processing time/query = %0.3lf microseconds\n", floatingAverage(times));
}

void printGroupHeader(const QueryGroup& group) {
    std::fprintf(stderr, "10, %zu\n", group.size());
    std::fflush(stderr);
}

}  // namespace

// The index of `dir`, with its loading shown as progress.
OatIndex loadShownIndex(const std::string& dir) {
    common::Progress shown("tandor: loading the index of " + dir);
    return loadIndex(dir);
}

namespace {

// Loads the queries and the index of `dir`, rejects unknown query nodes before
// any line is printed, builds the query object of type Query on the index,
// then per group prints the header line, times `answer(query, k, set)` for
// each set k and hands the group's times to `report`.
template <class Query, class Answer, class Report>
void runIndexQueries(Tandor& driver, const std::string& dir, Answer answer, Report report) {
    driver.loadQuery(dir);
    const OatIndex index = loadShownIndex(dir);
    for (const QueryGroup& group : driver.queryNodeSets)
        for (const QueryNodeSet& query : group) checkQueryNodes(index, query);
    Query query(index);
    for (QueryGroup& group : driver.queryNodeSets) {
        printGroupHeader(group);
        std::vector<int64_t> times = timeQueries(group.size(), nothingToPrepare,
                                                 [&](size_t k) { answer(query, k, group[k]); });
        if (!times.empty()) report(times);
    }
}

}  // namespace

void Tandor::runOAT(std::string dir) {
    runIndexQueries<IndexQuery>(
        *this, dir, [](IndexQuery& query, size_t, QueryNodeSet& set) { query.queryProcess(set); },
        printIntegerStatistics);
}

void Tandor::runOATIndex(std::string dir) {
    // The "processing query" line is part of the measured time.
    runIndexQueries<NaiveIndexQuery>(
        *this, dir,
        [](NaiveIndexQuery& query, size_t k, QueryNodeSet& set) {
            std::printf("processing query %zu\n", k + 1);
            query.queryNaiveProcess(set);
        },
        printFloatingAverage);
}

void Tandor::generateQuery(std::string dir) {
    const OatIndex index = loadShownIndex(dir);
    const NodeCliqueLists& node2clique = index.node2clique;
    const int n = static_cast<int>(node2clique.size());
    if (n == 0)
        common::fatal("%sindex.bin: the indexed graph has no node to draw queries from",
                      dir.c_str());
    std::printf("%d\n", n);
    std::fflush(stdout);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::vector<int> permutation(n);
    for (int s : kGroupLabels) {
        common::AtomicFile file(dir + "query_100_" + std::to_string(s) + ".txt");
        std::vector<int> chosen(s, 0);
        std::string line;
        for (int l = 0; l < kLinesPerQueryFile; ++l) {
            std::iota(permutation.begin(), permutation.end(), 0);
            for (int i = 1; i < n; ++i) {
                int j = std::rand() % (i + 1);
                if (j != i) std::swap(permutation[i], permutation[j]);
            }
            int filled = 0;
            for (int k = 0; k < n && filled < s; ++k)
                if (!node2clique[permutation[k]].empty()) chosen[filled++] = permutation[k];
            line.clear();
            for (int v : chosen) line += std::to_string(v) + ' ';
            line += '\n';
            file.write(line);
        }
        file.commit();
    }
}

}  // namespace tandor
