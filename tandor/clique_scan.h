// The scan that builds the stored part of the density graph.
//
// scanCliques<path>(g) fills g.edges, bucket w the stored edges of weight w
// in Kruskal's order (by u, then the position in u of the first shared node,
// then v), with every edge that can join the maximum spanning forest: per
// clique v, its maximal earlier intersections, each from the first clique
// realising it (every earlier clique sharing a node when v is wider than 64
// nodes). It sets g.edgeTotal to the count of every pair of cliques sharing a
// node, and calls g.report.scanned(v, cliques) for v = 0, 100000, ... .
// Ends the process when two cliques share maxCliqueSize nodes or more.
//
// Preconditions: g.edges has g.maxCliqueSize empty buckets, and g's cliques
// and node-to-clique lists meet DensityGraph's preconditions; the code of
// `path` runs only where common::processorRuns(path). Each level is one build
// of clique_scan.cpp (common/code_paths.cmake); their results are identical.
// Time and memory: as stated for DensityGraph.
#pragma once

#include "common/code_path.h"
#include "tandor/density_graph.h"

namespace tandor {

template <common::CodePath kPath>
void scanCliques(DensityGraph& g);

template <>
void scanCliques<common::CodePath::kPortable>(DensityGraph& g);
template <>
void scanCliques<common::CodePath::kPopcnt>(DensityGraph& g);
template <>
void scanCliques<common::CodePath::kAvx2>(DensityGraph& g);

}  // namespace tandor
