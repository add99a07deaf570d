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
#include <string>
#include <vector>

#include "tandor/sharing_pairs.h"

namespace tandor {

// Clique graph at the threshold of the last detectKCPC call; each list in
// order of discovery.
extern FlatLists graph;
// Communities of the last detectKCPC call, each an ascending node list, in
// ascending order of their lowest clique id.
extern std::vector<std::vector<int>> result;
// K and community count of one mode-b query; K = 0 and count 0 when no
// threshold gives a community holding the whole query.
struct BaselineAnswer {
    int K = 0;
    int count = 0;
};

// Answers one query on the graph of `dir`: lists the cliques, builds
// `node2clique`, checks the query ids and the memory need, then runs
// answerQuery. Writes the result file named by Tandor::output_name.
BaselineAnswer baseline(std::set<int>& query, std::string dir);

// Rebuilds `graph` and `result` for threshold t >= 1 from `cliques` and
// `node2clique` (built from the same cliques). Cost: at most one sweep over
// the node-to-clique lists of the cliques of t or more nodes (only the first
// |c| - t + 1 nodes of clique c discover pairs), plus the kept pairs and the
// size of the communities.
void detectKCPC(const CliqueList& cliques, int t);

// Steps after clique listing: binary search over 1 .. maxCliqueSize for the
// largest threshold with a community holding `query`, then "output to <file>",
// the result file ("<count>\n" then "<node> " per node; "0\n" when none) and
// "K=..,Number of Communities=..". Query ids must be valid node ids.
BaselineAnswer answerQuery(const std::set<int>& query, uint64_t maxCliqueSize,
                           const std::string& outputName);

}  // namespace tandor
