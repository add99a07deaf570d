/*
 * Turns clique overlaps into a maximum spanning forest by handing the work to a scan and a forest
 * routine, which share the weight buckets in `edges`. The constructor sizes the buckets,
 * buildGraph fills them, and maxSpanningTree must come after it.
 */
#include "tandor/density_graph.h"

#include "common/error.h"
#include "tandor/clique_scan.h"

namespace tandor {

DensityGraph::DensityGraph(uint64_t largest, const common::Csr<int>& cliqueRows,
                           const common::Csr<int>& nodeLists, DensityGraphReport& progress,
                           common::CodePath path)
    : maxCliqueSize(largest),
      cliques(cliqueRows),
      node2clique(nodeLists),
      report(progress),
      codePath(path) {
    // Checked once here; codePath is const, so buildGraph can dispatch on it without asking again.
    if (!common::processorRuns(codePath))
        common::fatal("the density graph's %s scan does not run on this processor",
                      common::codePathName(codePath));
    // Bucket w holds weight w, up to maxCliqueSize - 1: two different cliques of at most 5 nodes
    // share at most 4.
    edges.assign(maxCliqueSize, {});
}

void DensityGraph::buildGraph() {
    // Turns the run-time level into a template argument, so each level has its own instantiation
    // of the scan.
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
}

ForestLists DensityGraph::maxSpanningTree() {
    ForestLists mst;
    edges.resize(maxCliqueSize);
    maxSpanningForest(edges, static_cast<int>(cliques.size()), mst);
    return mst;
}

}  // namespace tandor
