// The baseline runners of `tandor`: mode b (one timed `baseline` call per
// query, result files "output_clique_<j>.txt", "agv: .., var: .. " per group),
// mode b2 (`baseline2` does its own timing) and the run without arguments.
#include <cinttypes>
#include <cstdio>

#include "common/atomic_file.h"
#include "common/memory_budget.h"
#include "common/progress.h"
#include "common/text_sink.h"
#include "tandor/baseline.h"
#include "tandor/baseline2.h"
#include "tandor/tandor.h"
#include "tandor/timing.h"

namespace tandor {

void reportBaselineAnswer(const BaselineAnswer& answer, const std::string& outputName) {
    std::printf("output to %s\n", outputName.c_str());
    {
        // Written inside the timed query: whole under its name even if the run
        // is killed, but not synced, which would cost more than many queries take.
        common::FileSink out(outputName, common::AtomicFile::kKilled);
        out.number(static_cast<long long>(answer.community.size())).put('\n');
        for (int v : answer.community) out.number(v).put(' ');
        out.finish();
    }
    std::printf("K=%d,Number of Communities=%d\n", answer.K, answer.count);
    std::fflush(stdout);
}

void Tandor::runBaseline(std::string dir) {
    loadQuery(dir);
    for (QueryGroup& group : queryNodeSets) {
        std::fprintf(stderr, "10, %zu\n", group.size());
        std::fflush(stderr);
        common::Progress shown("tandor b: listing cliques per query, done");
        std::vector<int64_t> times = timeQueries(
            group.size(),
            [&](size_t k) {
                shown.set(static_cast<long long>(k), static_cast<long long>(group.size()));
                output_name = dir + "output_clique_" + std::to_string(k + 1) + ".txt";
            },
            [&](size_t k) {
                reportBaselineAnswer(baseline(baselines, group[k], dir), output_name);
            });
        // A group without queries has no statistics to print.
        if (times.empty()) continue;
        TimeStats stats = integerTimeStats(times);
        std::printf("agv: %lld, var: %lld \n", (long long)stats.avg, (long long)stats.var);
    }
}

std::vector<int> baseline2(BaselineState& state, std::vector<QueryGroup>& queries,
                           std::string dir) {
    progressLine("computing maximal cliques......");
    // The loader leaves one group; its sets are the ones timed.
    QueryGroup noQueries;
    QueryGroup& group = queries.empty() ? noQueries : queries[0];
    uint64_t maxCliqueSize = 0;
    loadCliques(state, dir, group, maxCliqueSize);

    progressLine("building density graph");
    buildCliqueAdjacency(state, common::availableMemory());
    std::fprintf(stderr, "graph size: %" PRIu64 "\n", cliqueAdjacencyBytes(state));
    std::fflush(stderr);
    progressLine("building end");

    std::vector<int> thresholds(group.size());
    std::vector<int64_t> times = timeQueries(group.size(), nothingToPrepare, [&](size_t k) {
        thresholds[k] = findThreshold(state, group[k], maxCliqueSize);
    });
    if (!times.empty()) {
        TimeStats stats = integerTimeStats(times);
        std::printf("avg: %lld, var: %lld\n", (long long)stats.avg, (long long)stats.var);
    }
    return thresholds;
}

void Tandor::runBaseline2(std::string dir) {
    loadQuery(dir);
    common::Progress shown("tandor b2: listing cliques, density graph and queries");
    baseline2(baselines, queryNodeSets, dir);
}

void run_baseline(std::string dir) {
    Tandor tandor;
    tandor.runBaseline(dir);
}

}  // namespace tandor
