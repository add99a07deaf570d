// The baseline runners of `tandor`: mode b (one timed `baseline` call per
// query, result files "output_clique_<j>.txt", "agv: .., var: .. " per group),
// mode b2 (`baseline2` does its own timing) and the run without arguments.
#include <cstdio>

#include "common/progress.h"
#include "tandor/baseline.h"
#include "tandor/baseline2.h"
#include "tandor/tandor.h"
#include "tandor/timing.h"

namespace tandor {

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
            [&](size_t k) { baseline(group[k], dir); });
        // A group without queries has no statistics to print.
        if (times.empty()) continue;
        TimeStats stats = integerTimeStats(times);
        std::printf("agv: %lld, var: %lld \n", (long long)stats.avg, (long long)stats.var);
    }
}

void Tandor::runBaseline2(std::string dir) {
    loadQuery(dir);
    common::Progress shown("tandor b2: listing cliques, density graph and queries");
    baseline2(queryNodeSets, dir);
}

void run_baseline(std::string dir) {
    Tandor tandor;
    tandor.runBaseline(dir);
}

}  // namespace tandor
