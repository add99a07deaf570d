// The index queries of `tandor` on indexes built by mode "t": mode o's
// queryProcess, the naive query of mode i and mode q's CommunityQuery, and
// mode b2's query (findThreshold on the clique adjacency graph) on the same
// one-node queries.
//
// Data: the directories named in TANDOR_QUERY_BENCH_DIRS (colon-separated,
// each ending in '/'); default build-bench/data/astro-ph/ and
// build-bench/data/planted/. The QueryProcess, QueryNaiveProcess and
// CommunityQuery benchmarks answer one-node queries (CommunityQuery with no
// k) on up to 100000 distinct nodes that lie in a clique (in an order
// shuffled with a fixed seed; so many that the records they touch do not stay
// in the cache between iterations) and report the time per query, and
// QueryProcess the tree nodes the query touched, so that indexes of
// different sizes can be compared by the work done.
//
// TANDOR_QUERY_BENCH_FILES (colon-separated names of query files of mode q,
// each read in every directory) adds QueryProcessFile and CommunityQueryFile
// per file: the file's queries in file order, queryProcess on each (files
// whose queries all lack a k and hold at most 32 nodes) and CommunityQuery's
// find at each query's own k, so that mode q's per-query times on the same
// file can be set beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/memory_budget.h"
#include "tandor/baseline2.h"
#include "tandor/community_query.h"
#include "tandor/index_files.h"
#include "tandor/index_query.h"
#include "tandor/naive_index_query.h"
#include "tandor/query_file.h"
#include "tandor/sharing_pairs.h"

using namespace tandor;

namespace {

constexpr size_t kQueries = 100000;

struct Dataset {
    OatIndex index;
    IndexQuery query;
    NaiveIndexQuery naive;
    CommunityQuery community;
    std::vector<std::set<int>> queries;
    size_t nextCommunityQuery = 0;  // where BM_CommunityQuery goes on

    explicit Dataset(const std::string& dir)
        : index(loadIndex(dir)), query(index), naive(index), community(index) {
        const NodeCliqueLists& node2clique = index.node2clique;
        std::vector<int> candidates;
        for (size_t v = 0; v < node2clique.size(); ++v)
            if (!node2clique[v].empty()) candidates.push_back(static_cast<int>(v));
        std::mt19937 rng(1);
        std::shuffle(candidates.begin(), candidates.end(), rng);
        candidates.resize(std::min<size_t>(candidates.size(), kQueries));
        for (int v : candidates) queries.push_back({v});
    }
};

Dataset& dataset(const std::string& dir) {
    static std::map<std::string, std::unique_ptr<Dataset>> loaded;
    auto& slot = loaded[dir];
    if (!slot) slot = std::make_unique<Dataset>(dir);
    return *slot;
}

void setTimePerQuery(benchmark::State& state, size_t perIteration) {
    double queries = static_cast<double>(perIteration) * state.iterations();
    state.counters["queries"] = static_cast<double>(perIteration);
    state.counters["time/query"] =
        benchmark::Counter(queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void reportWork(benchmark::State& state, const Dataset& d, double touched) {
    setTimePerQuery(state, d.queries.size());
    state.counters["touched/query"] =
        touched / (static_cast<double>(d.queries.size()) * state.iterations());
    state.counters["time/touched"] =
        benchmark::Counter(touched, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["tree nodes"] = static_cast<double>(d.index.nodes.size());
}

void BM_QueryProcess(benchmark::State& state, std::string dir) {
    Dataset& d = dataset(dir);
    double touched = 0;
    for (auto _ : state) {
        for (std::set<int>& q : d.queries) {
            benchmark::DoNotOptimize(d.query.queryProcess(q).size());
            touched += static_cast<double>(d.query.touchedByLastQuery());
        }
    }
    reportWork(state, d, touched);
}

// The naive query's tree work happens in its queryHelper calls; a one-node
// query makes none, so only the time per query is meaningful here.
void BM_QueryNaiveProcess(benchmark::State& state, std::string dir) {
    Dataset& d = dataset(dir);
    for (auto _ : state)
        for (std::set<int>& q : d.queries) benchmark::DoNotOptimize(d.naive.queryNaiveProcess(q));
    setTimePerQuery(state, d.queries.size());
}

// The same one-node queries as BM_QueryProcess, answered with their node sets,
// one query per iteration in the same order, each run going on where the last
// one stopped: a query that lists a large component costs as much as listing
// it (planted: every node's answer holds the whole component, 44 ms), so a
// pass over all of them would take over an hour there.
void BM_CommunityQuery(benchmark::State& state, std::string dir) {
    Dataset& d = dataset(dir);
    if (d.queries.empty()) {
        state.SkipWithError("no node lies in a clique");
        return;
    }
    for (auto _ : state) {
        const int v = *d.queries[d.nextCommunityQuery].begin();
        d.nextCommunityQuery = (d.nextCommunityQuery + 1) % d.queries.size();
        benchmark::DoNotOptimize(d.community.find(std::span<const int>(&v, 1), 0).size());
    }
    state.counters["time/query"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The queries of one query file, read and checked against the index once.
struct QueryFileSet {
    std::vector<QueryLine> lines;
    std::vector<std::set<int>> sets;  // for queryProcess; empty when a line does not fit it
};

QueryFileSet& queryFile(const std::string& dir, const std::string& name) {
    static std::map<std::string, std::unique_ptr<QueryFileSet>> loaded;
    auto& slot = loaded[dir + name];
    if (!slot) {
        slot = std::make_unique<QueryFileSet>();
        slot->lines = readQueryFile(dir + name);
        checkQueryLines(slot->lines, dir + name, dataset(dir).index.nodeCount(), dir);
        bool fits = true;
        for (const QueryLine& line : slot->lines)
            fits = fits && line.k == 0 && !line.nodes.empty() && line.nodes.size() <= 32;
        if (fits)
            for (const QueryLine& line : slot->lines)
                slot->sets.emplace_back(line.nodes.begin(), line.nodes.end());
    }
    return *slot;
}

void BM_QueryProcessFile(benchmark::State& state, std::string dir, std::string name) {
    Dataset& d = dataset(dir);
    QueryFileSet& f = queryFile(dir, name);
    if (f.sets.empty()) {
        state.SkipWithError("queries with a k, empty or of more than 32 nodes");
        return;
    }
    for (auto _ : state)
        for (const std::set<int>& q : f.sets)
            benchmark::DoNotOptimize(d.query.queryProcess(q).size());
    setTimePerQuery(state, f.sets.size());
}

void BM_CommunityQueryFile(benchmark::State& state, std::string dir, std::string name) {
    Dataset& d = dataset(dir);
    QueryFileSet& f = queryFile(dir, name);
    for (auto _ : state)
        for (const QueryLine& q : f.lines)
            benchmark::DoNotOptimize(d.community.find(q.nodes, q.k).size());
    setTimePerQuery(state, f.lines.size());
}

std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> items;
    std::stringstream ss(list);
    for (std::string item; std::getline(ss, item, ':');)
        if (!item.empty()) items.push_back(item);
    return items;
}

// Mode b2's query as it times one: findThreshold on the clique adjacency graph
// that mode b2 builds once (listing and build outside the timed loop, as there).
void BM_Baseline2Query(benchmark::State& state, std::string dir) {
    Dataset& d = dataset(dir);
    static std::map<std::string, std::unique_ptr<BaselineState>> built;
    static std::map<std::string, uint64_t> largest;
    auto& slot = built[dir];
    if (!slot) {
        slot = std::make_unique<BaselineState>();
        std::vector<std::set<int>> none;
        loadCliques(*slot, dir, none, largest[dir]);
        buildCliqueAdjacency(*slot, common::availableMemory());
    }
    for (auto _ : state)
        for (std::set<int>& q : d.queries)
            benchmark::DoNotOptimize(findThreshold(*slot, q, largest[dir]));
    double queries = static_cast<double>(d.queries.size()) * state.iterations();
    state.counters["queries"] = static_cast<double>(d.queries.size());
    state.counters["time/query"] =
        benchmark::Counter(queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<std::string> benchDirs() {
    const char* env = std::getenv("TANDOR_QUERY_BENCH_DIRS");
    return splitList(env ? env : "build-bench/data/astro-ph/:build-bench/data/planted/");
}

std::vector<std::string> benchFiles() {
    const char* env = std::getenv("TANDOR_QUERY_BENCH_FILES");
    return splitList(env ? env : "");
}

const bool kRegistered = [] {
    for (const std::string& dir : benchDirs()) {
        benchmark::RegisterBenchmark(("QueryProcess/" + dir).c_str(), BM_QueryProcess, dir)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QueryNaiveProcess/" + dir).c_str(), BM_QueryNaiveProcess,
                                     dir)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Baseline2Query/" + dir).c_str(), BM_Baseline2Query, dir)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CommunityQuery/" + dir).c_str(), BM_CommunityQuery, dir)
            ->Unit(benchmark::kMillisecond);
        for (const std::string& name : benchFiles()) {
            benchmark::RegisterBenchmark(("QueryProcessFile/" + dir + name).c_str(),
                                         BM_QueryProcessFile, dir, name)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("CommunityQueryFile/" + dir + name).c_str(),
                                         BM_CommunityQueryFile, dir, name)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
