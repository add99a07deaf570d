// Mode b, the clique-graph baseline, one of the two index-free k-clique
// percolation searches that the OAT index is measured against (mode b2 is in
// baseline2.h).
//
// At an overlap threshold t (t >= 1) two maximal cliques are adjacent when they
// share at least t nodes; a connected group of adjacent cliques is a community
// (the union of their nodes), and a clique adjacent to nothing is a community
// by itself only when it has more than t nodes. These are the k-clique
// percolation communities for k = t + 1.
//
// `baseline` re-reads the graph and re-lists its maximal cliques for every
// query, then binary-searches the largest t at which one community holds the
// whole query, rebuilding the clique graph at each step (`detectKCPC`).
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "tandor/sharing_pairs.h"

namespace tandor {

// What one mode-b query found: K, the count of communities at K holding the
// whole query, and the first of them in `result` order (its ascending nodes,
// valid until the state's next detectKCPC call). K = 0, count 0 and no nodes
// when no threshold gives a community holding the whole query.
struct BaselineAnswer {
    int K = 0;
    int count = 0;
    std::span<const int> community;
};

// Answers one query on the graph of `dir`: lists the cliques into `state`,
// builds `node2clique`, checks the query ids and the memory need, then runs
// answerQuery. Prints and writes nothing.
BaselineAnswer baseline(BaselineState& state, std::set<int>& query, std::string dir);

// Rebuilds `state.graph` and `state.result` for threshold t >= 1 from
// `state.cliques` and `state.node2clique` (built from the same cliques). Cost: at
// most one sweep over the node-to-clique lists of the cliques of t or more
// nodes (only the first |c| - t + 1 nodes of clique c discover pairs), plus
// the kept pairs and the size of the communities.
void detectKCPC(BaselineState& state, int t);

// Steps after clique listing: binary search over 1 .. maxCliqueSize for the
// largest threshold with a community holding `query`, on `state.cliques`.
// Query ids must be valid node ids.
BaselineAnswer answerQuery(BaselineState& state, const std::set<int>& query,
                           uint64_t maxCliqueSize);

}  // namespace tandor
