// The clique data both baselines share and the count of the clique pairs that
// share a node, which bounds what either method allocates.
//
// Both baselines keep their working data in program-wide state, which each
// call replaces wholesale. Clique ids are positions in `cliques`; node ids are
// 0 .. n-1 with n = node2clique.size().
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

// Bytes per clique of the offsets, fill positions, counters, flags and queue
// that either method builds beside its pair lists.
constexpr uint64_t kBytesPerClique = 48;

// Rebuilds `node2clique` for nodes 0 .. n-1 from `cliques`.
void buildNode2Clique(int n);

// Ends the process naming the first query node outside 0 .. n-1.
void checkQueryNodes(const std::set<int>& query, int n, const std::string& dir);

// Per clique, the number of other cliques sharing at least one node with it.
// One sweep over the node-to-clique lists, O(total list size) beyond the output.
std::vector<size_t> sharingDegrees();

// Number of distinct clique pairs that share at least one node.
uint64_t countSharingPairs();

// Ends the process, stating the need, when `bytesPerPair` times the sharing
// pairs (plus per-clique offsets) exceed `memoryBudget`. Counts the distinct
// pairs only when a cheap upper bound does not already fit.
void requirePairMemory(uint64_t bytesPerPair, uint64_t memoryBudget, const char* method);

// Ends the process: `method` needs `need` bytes for `pairs` sharing pairs but
// only `budget` is available.
[[noreturn]] void memoryShortage(const char* method, uint64_t need, uint64_t pairs,
                                 uint64_t budget);

}  // namespace tandor
