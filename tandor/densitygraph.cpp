#include "tandor/densitygraph.h"

#include "common/error.h"

void DensityGraph::getMST(std::string, unsigned long, std::vector<std::vector<int>>&,
                          ForestLists&, std::vector<std::vector<int>>&) {
    common::fatal("density graph is not built yet");
}
