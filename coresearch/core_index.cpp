#include "coresearch/core_index.h"

#include <cstdio>
#include <ctime>

#include "common/append_file.h"
#include "common/folder_lock.h"
#include "common/progress.h"
#include "common/text_sink.h"
#include "coretruss/core_decomposition.h"
#include "coretruss/graph.h"
#include "coretruss/query_batch.h"

namespace coresearch {

int buildCoreIndex(const std::string& dir) {
    common::FolderLock lock(dir);
    // Its lines are the records; every failure ends the run.
    common::AppendFile index(dir + "core_index.txt", {"line", nullptr},
                             common::AppendFile::OnFailure::kExit);
    coretruss::Graph graph;
    std::printf("Graph loading...\n");
    {
        common::Progress shown("coresearch: loading " + dir + "graph.txt");
        graph = coretruss::readGraph(dir + "graph.txt", coretruss::GraphParts::neighbours);
    }
    std::printf("Building Core Index...\n");
    std::clock_t start, stop;
    coretruss::CoreNumbers cores;
    {
        common::Progress shown("coresearch: core decomposition");
        start = std::clock();
        cores = coretruss::coreNumbers(graph);
        // The summary line belongs to the timed decomposition.
        std::printf("maxdegree=%d, maxcore=%d \n", cores.maxDegree, cores.maxCore);
        stop = std::clock();
    }
    std::printf("Index Time (ms): %g\n", coretruss::processorMs(start, stop));
    std::fflush(stdout);
    common::Progress shown("coresearch: writing " + dir + "core_index.txt");
    // A 64 KiB buffer stays below malloc's mapping threshold: it reuses heap
    // that the loader freed rather than adding fresh pages to the peak.
    common::Sink<common::AppendFile, size_t{1} << 16> lines(index);
    for (size_t i = 0; i < cores.core.size(); ++i)
        lines.pairLine(static_cast<long long>(i), cores.core[i]);
    lines.flush();
    index.close();
    return 0;
}

}  // namespace coresearch
