// The baseline runners of `tandor`: mode b (one timed `baseline` call per
// query, result files "output_clique_<j>.txt", "agv: .., var: .. " per group),
// mode b2 (`baseline2` does its own timing) and the run without arguments.
#include <sys/time.h>

#include <cstdio>

#include "common/progress.h"
#include "tandor/baseline.h"
#include "tandor/baseline2.h"
#include "tandor/tandor.h"
#include "tandor/timing.h"

void Tandor::runBaseline(std::string dir) {
    loadQuery(dir);
    for (QueryGroup& group : queryNodeSets) {
        std::fprintf(stderr, "10, %zu\n", group.size());
        std::fflush(stderr);
        std::vector<int64_t> times(group.size());
        common::Progress shown("tandor b: listing cliques per query, done");
        for (size_t j = 1; j <= group.size(); ++j) {
            shown.set(static_cast<long long>(j - 1), static_cast<long long>(group.size()));
            output_name = dir + "output_clique_" + std::to_string(j) + ".txt";
            timeval before, after;
            gettimeofday(&before, nullptr);
            baseline(group[j - 1], dir);
            gettimeofday(&after, nullptr);
            times[j - 1] = elapsedMicros(before, after);
        }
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
