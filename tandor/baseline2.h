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

#include "tandor/sharing_pairs.h"

namespace tandor {

// Fills `state.dgraph` and `state.weight` from `state.cliques` and
// `state.node2clique`; ends the process when 16 bytes per sharing pair exceed
// `memoryBudget`.
void buildCliqueAdjacency(BaselineState& state, uint64_t memoryBudget);

// Bytes of the clique lists, the node-to-clique lists and the adjacency with
// its weights: 4 per clique membership, 4 per node-to-clique entry and 8 per
// adjacency entry.
uint64_t cliqueAdjacencyBytes(const BaselineState& state);

// True when some community at threshold t that holds a clique of `pivot` holds
// every node of `query`; a pivot clique of t nodes or fewer is tested on its
// own nodes, without a walk. Needs `state.dgraph` and `state.weight`.
bool communityHoldsQuery(BaselineState& state, int pivot, int t, std::set<int>& query);

// Pivot choice (the query node with the fewest cliques, ties to the smaller
// id, node 0 for an empty query) and binary search over 1 .. maxCliqueSize;
// returns the largest threshold passing communityHoldsQuery, 0 when none does.
int findThreshold(BaselineState& state, std::set<int>& query, uint64_t maxCliqueSize);

}  // namespace tandor
