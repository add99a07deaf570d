// The two index queries of `tandor` on one-node queries, on indexes built by
// mode "t" (see tandor_query_bench.sh, which prepares them), and mode b2's
// query (findThreshold on the clique adjacency graph) on the same queries.
//
// Data: the directories named in TANDOR_QUERY_BENCH_DIRS (colon-separated,
// each ending in '/'); default build-bench/data/astro-ph/ and
// build-bench/data/planted/. Each benchmark answers one-node queries on up to
// 100000 distinct nodes that lie in a clique (in an order shuffled with a
// fixed seed; so many that the records they touch do not stay in the cache
// between iterations) and reports the time per query and per tree node the
// query touched, so that indexes of different sizes can be compared by the
// work done.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/memory_budget.h"
#include "tandor/baseline2.h"
#include "tandor/index_files.h"
#include "tandor/index_query.h"
#include "tandor/naive_index_query.h"
#include "tandor/sharing_pairs.h"

using namespace tandor;

namespace {

constexpr size_t kQueries = 100000;

struct Dataset {
    OatIndex index;
    IndexQuery query;
    NaiveIndexQuery naive;
    std::vector<std::set<int>> queries;

    explicit Dataset(const std::string& dir) : index(loadIndex(dir)), query(index), naive(index) {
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

void reportWork(benchmark::State& state, const Dataset& d, double touched) {
    double queries = static_cast<double>(d.queries.size()) * state.iterations();
    state.counters["queries"] = static_cast<double>(d.queries.size());
    state.counters["touched/query"] = touched / queries;
    state.counters["time/query"] =
        benchmark::Counter(queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    double queries = static_cast<double>(d.queries.size()) * state.iterations();
    state.counters["time/query"] =
        benchmark::Counter(queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    std::string list = env ? env : "build-bench/data/astro-ph/:build-bench/data/planted/";
    std::vector<std::string> dirs;
    std::stringstream ss(list);
    for (std::string dir; std::getline(ss, dir, ':');)
        if (!dir.empty()) dirs.push_back(dir);
    return dirs;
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
    }
    return true;
}();

}  // namespace
