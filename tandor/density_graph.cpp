#include "tandor/density_graph.h"

#include <sys/time.h>

#include "common/error.h"
#include "tandor/clique_scan.h"
#include "tandor/timing.h"

namespace tandor {

void DensityGraph::getMST(std::string dir, unsigned long maxCliqueSize, common::Csr<int>& cliques,
                          ForestLists& mst, common::Csr<int>& node2clique,
                          DensityGraphReport& report) {
    DensityGraph graph(maxCliqueSize, cliques, mst, node2clique, report);
    graph.buildGraph(dir);
    graph.maxSpanningTree();
}

void DensityGraph::buildGraph(std::string) {
    if (!common::processorRuns(codePath))
        common::fatal("the density graph's %s scan does not run on this processor",
                      common::codePathName(codePath));
    report.buildingGraph(maxCliqueSize);
    edges.assign(maxCliqueSize, {});
    timeval start;
    gettimeofday(&start, nullptr);
    switch (codePath) {
        case common::CodePath::kPortable:
            scanCliques<common::CodePath::kPortable>(*this);
            break;
        case common::CodePath::kPopcnt:
            scanCliques<common::CodePath::kPopcnt>(*this);
            break;
        case common::CodePath::kAvx2:
            scanCliques<common::CodePath::kAvx2>(*this);
            break;
    }
    timeval end;
    gettimeofday(&end, nullptr);
    report.graphBuilt(elapsedMicros(start, end), edgeTotal);
}

void DensityGraph::maxSpanningTree() {
    report.buildingForest();
    timeval start;
    gettimeofday(&start, nullptr);
    edges.resize(maxCliqueSize);
    maxSpanningForest(edges, static_cast<int>(cliques.size()), mst);
    timeval end;
    gettimeofday(&end, nullptr);
    report.forestBuilt(elapsedMicros(start, end));
}

}  // namespace tandor
