// Mode b2, the clique-adjacency baseline: the maximal cliques are listed once,
// the clique adjacency graph keeps every overlap as an edge weight, and each
// query is answered by walks from the cliques of one query node.
//
// At an overlap threshold t (t >= 1) two maximal cliques are adjacent when they
// share at least t nodes; a connected group of adjacent cliques is a community
// (the union of their nodes), and a clique adjacent to nothing is a community
// by itself only when it has more than t nodes.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tandor/sharing_pairs.h"

namespace tandor {

// Clique adjacency graph: every other clique sharing a node with clique c, in
// order of discovery; weight[k] is the overlap of the pair whose neighbour
// sits at dgraph.items[k].
extern FlatLists dgraph;
extern std::vector<int> weight;

// Lists the cliques of `dir` once, builds `dgraph` and `weight`, then times
// every query node set of group 0 of `queries` and prints "avg: .., var: ..".
// Returns the threshold found per timed query (0 when none passes).
std::vector<int> baseline2(std::vector<std::vector<std::set<int>>>& queries, std::string dir);

// Fills `dgraph` and `weight` from `cliques` and `node2clique`; ends the
// process when 16 bytes per sharing pair exceed `memoryBudget`.
void buildCliqueAdjacency(uint64_t memoryBudget);

// True when some community at threshold t that holds a clique of `pivot` holds
// every node of `query`; a pivot clique of t nodes or fewer is tested on its
// own nodes, without a walk. Needs `dgraph` and `weight`.
bool isInKCPCCAG(int pivot, int t, std::set<int>& query);

// Pivot choice (the query node with the fewest cliques, ties to the smaller
// id, node 0 for an empty query) and binary search over 1 .. maxCliqueSize;
// returns the largest threshold passing isInKCPCCAG, 0 when none does.
int findThreshold(std::set<int>& query, uint64_t maxCliqueSize);

}  // namespace tandor
