// The working data of both baselines and the count of the clique pairs that
// share a node, which bounds what either method allocates.
//
// Both baselines keep their working data in one BaselineState, which each
// call replaces wholesale; a fresh state holds nothing. Clique ids are
// positions in `cliques`; node ids are 0 .. n-1 with n = node2clique.size().
//
// Memory: both methods can hold one entry per pair of cliques that share a
// node (b: its clique graph at low thresholds, up to 16 bytes per pair while
// it is built; b2: its adjacency and weights, 16 bytes per pair). The pairs are
// counted before anything that large is allocated, and a network whose pairs
// do not fit in the memory available stops the process with a message giving
// the need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tandor/cliques.h"

namespace tandor {

// The working data of the two baselines, kept for the life of the run.
struct BaselineState {
    // Every maximal clique, an ascending node list; position = clique id.
    CliqueList cliques;
    // Per node id, the ids of the cliques holding it, ascending.
    NodeCliqueLists node2clique;

    // Mode b. Clique graph at the threshold of the last detectKCPC call; each
    // row in order of discovery.
    common::Csr<int> graph;
    // Communities of the last detectKCPC call, each an ascending node list, in
    // ascending order of their lowest clique id.
    std::vector<std::vector<int>> result;
    // Community index of every clique at the last detectKCPC threshold, -1 for none.
    std::vector<int> cliqueCommunity;
    // Threshold of the last detectKCPC call, 0 before the first.
    int lastThreshold = 0;

    // Mode b2. Clique adjacency graph: every other clique sharing a node with
    // clique c, in order of discovery; weight[k] is the overlap of the pair
    // whose neighbour sits at dgraph.values()[k].
    common::Csr<int> dgraph;
    std::vector<int> weight;
    // Walk scratch of communityHoldsQuery. A clique is visited, and a node is in the
    // current community, when its entry equals the current walk's stamp; a new
    // stamp clears both in constant time. vq is the walk's queue.
    std::vector<uint32_t> vcomputed;
    std::vector<uint32_t> kcpc;
    std::vector<int> vq;
    uint32_t walkStamp = 0;
};

// Bytes per clique of the offsets, fill positions, counters, flags and queue
// that either method builds beside its pair lists.
constexpr uint64_t kBytesPerClique = 48;

// Rebuilds `state.node2clique` for nodes 0 .. n-1 from `state.cliques`.
void buildNode2Clique(BaselineState& state, int n);

// Replaces `state.cliques` with the maximal cliques of the graph of `dir`,
// rebuilds `state.node2clique` and ends the process naming the first node of
// `queries` outside the graph. Returns the node count; `maxCliqueSize` is set
// to the largest clique size.
int loadCliques(BaselineState& state, const std::string& dir,
                std::span<const std::set<int>> queries, uint64_t& maxCliqueSize);

// Ends the process naming the first query node outside 0 .. n-1.
void checkQueryNodes(const std::set<int>& query, int n, const std::string& dir);

// Per clique, the number of other cliques sharing at least one node with it.
// One sweep over the node-to-clique lists, O(total list size) beyond the output.
std::vector<size_t> sharingDegrees(const BaselineState& state);

// Number of distinct clique pairs that share at least one node.
uint64_t countSharingPairs(const BaselineState& state);

// Ends the process, stating the need, when `bytesPerPair` times the sharing
// pairs (plus per-clique offsets) exceed `memoryBudget`. Counts the distinct
// pairs only when a cheap upper bound does not already fit.
void requirePairMemory(const BaselineState& state, uint64_t bytesPerPair, uint64_t memoryBudget,
                       const char* method);

// Ends the process: `method` needs `need` bytes for `pairs` sharing pairs but
// only `budget` is available.
[[noreturn]] void memoryShortage(const char* method, uint64_t need, uint64_t pairs,
                                 uint64_t budget);

}  // namespace tandor
