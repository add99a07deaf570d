// Index-free k-clique percolation community search: the two baselines that the
// OAT index is measured against.
//
// At an overlap threshold t (t >= 1) two maximal cliques are adjacent when they
// share at least t nodes; a connected group of adjacent cliques is a community
// (the union of their nodes), and a clique adjacent to nothing is a community
// by itself only when it has more than t nodes. These are the k-clique
// percolation communities for k = t + 1.
//
// `baseline` (mode b) re-reads the graph and re-lists its maximal cliques for
// every query, then binary-searches the largest t at which one community holds
// the whole query, rebuilding the clique graph at each step (`detectKCPC`).
// `baseline2` (mode b2) lists the cliques once, builds the clique adjacency
// graph with every overlap as an edge weight, and answers each query by walks
// from the cliques of one query node (`isInKCPCCAG`).
//
// Both keep their working data in the program-wide state below, which each
// call replaces wholesale. Clique ids are positions in `cliques`; node ids are
// 0 .. n-1 with n = node2clique.size().
//
// Memory: both methods can hold one entry per pair of cliques that share a
// node (b: `graph` at low thresholds, up to 16 bytes per pair while it is built;
// b2: `dgraph` and `weight`, 16 bytes per pair). The pairs are counted before
// anything that large is allocated, and a network whose pairs do not fit in
// the memory available stops the process with a message giving the need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tandor/cliques.h"

// Lists stored back to back: list i is items[start[i] .. start[i+1]).
struct FlatLists {
    std::vector<size_t> start{0};
    std::vector<int> items;

    size_t size() const { return start.size() - 1; }
    std::span<const int> operator[](size_t i) const {
        return {items.data() + start[i], items.data() + start[i + 1]};
    }
};

// Every maximal clique, an ascending node list; position = clique id.
extern CliqueList cliques;
// Per node id, the ids of the cliques holding it, ascending.
extern NodeCliqueLists node2clique;
// Clique graph at the threshold of the last detectKCPC call; each list in
// order of discovery.
extern FlatLists graph;
// Communities of the last detectKCPC call, each an ascending node list, in
// ascending order of their lowest clique id.
extern std::vector<std::vector<int>> result;
// Clique adjacency graph of baseline2: every other clique sharing a node with
// clique c, in order of discovery; weight[k] is the overlap of the pair whose
// neighbour sits at dgraph.items[k].
extern FlatLists dgraph;
extern std::vector<int> weight;

// K and community count of one mode-b query; K = 0 and count 0 when no
// threshold gives a community holding the whole query.
struct BaselineAnswer {
    int K = 0;
    int count = 0;
};

// ---- clique-graph baseline (mode b) ----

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

// ---- clique-adjacency baseline (mode b2) ----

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

// ---- shared steps ----

// Rebuilds `node2clique` for nodes 0 .. n-1 from `cliques`.
void buildNode2Clique(int n);

// Ends the process naming the first query node outside 0 .. n-1.
void checkQueryNodes(const std::set<int>& query, int n, const std::string& dir);

// Number of distinct clique pairs that share at least one node.
uint64_t countSharingPairs();

// Ends the process, stating the need, when `bytesPerPair` times the sharing
// pairs (plus per-clique offsets) exceed `memoryBudget`. Counts the distinct
// pairs only when a cheap upper bound does not already fit.
void requirePairMemory(uint64_t bytesPerPair, uint64_t memoryBudget, const char* method);
