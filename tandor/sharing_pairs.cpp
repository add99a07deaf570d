/*
 * Lists the maximal cliques, indexes them by node and measures how many pairs overlap, so that a
 * method can be stopped before its pair lists outgrow the memory. loadCliques comes first, since
 * the counting functions read the clique and node lists it leaves in the shared BaselineState.
 * requirePairMemory tries a cheap bound and falls back on countSharingPairs, which sums
 * sharingDegrees.
 */
#include "tandor/sharing_pairs.h"

#include <cinttypes>
#include <utility>

#include "common/error.h"
#include "common/memory_budget.h"

namespace tandor {

std::vector<size_t> sharingDegrees(const BaselineState& state) {
    const CliqueList& cliques = state.cliques;
    const NodeCliqueLists& node2clique = state.node2clique;
    std::vector<size_t> degree(cliques.size(), 0);
    std::vector<int> cursor(node2clique.size(), 0), seen(cliques.size(), -1);
    for (size_t h = 0; h < cliques.size(); ++h) {
        for (int v : cliques[h]) {
            auto list = node2clique[v];
            // cursor[v] is the position of clique h in v's list, because ids are swept in
            // ascending order and the list ascends too. Starting one past it meets a pair only
            // from its lower id.
            for (size_t k = size_t(cursor[v]++) + 1; k < list.size(); ++k) {
                int u = list[k];
                // With cliques {0,1,2} and {1,2,3}, node 1 raises both degrees and node 2 finds
                // the mark already set, so the pair counts once.
                if (seen[u] != int(h)) {
                    seen[u] = int(h);
                    ++degree[h];
                    ++degree[u];
                }
            }
        }
    }
    return degree;
}

void memoryShortage(const char* method, uint64_t need, uint64_t pairs, uint64_t budget) {
    common::fatal("%s needs %s (%" PRIu64 " bytes) for the %" PRIu64
                  " pairs of cliques that share a node, but only %s is available",
                  method, common::gigabytes(need).c_str(), need, pairs,
                  common::gigabytes(budget).c_str());
}

void buildNode2Clique(BaselineState& state, int n) {
    state.node2clique = cliquesOfNodes(state.cliques, n);
}

void checkQueryNodes(const std::set<int>& query, int n, const std::string& dir) {
    for (int q : query)
        if (q < 0 || q >= n)
            common::fatal("query node %d is not a node of %sgraph.meta (node ids 0 to %d)", q,
                          dir.c_str(), n - 1);
}

int loadCliques(BaselineState& state, const std::string& dir,
                std::span<const std::set<int>> queries, uint64_t& maxCliqueSize) {
    state.cliques.clear();
    MaximalCliques found = maximalCliques(dir);
    state.cliques = std::move(found.cliques);
    maxCliqueSize = found.largest;
    const int n = found.nodes;
    buildNode2Clique(state, n);
    for (const std::set<int>& query : queries) checkQueryNodes(query, n, dir);
    return n;
}

uint64_t countSharingPairs(const BaselineState& state) {
    uint64_t entries = 0;
    for (size_t d : sharingDegrees(state)) entries += d;
    // A pair was added to the degree of both its cliques.
    return entries / 2;
}

void requirePairMemory(const BaselineState& state, uint64_t bytesPerPair, uint64_t memoryBudget,
                       const char* method) {
    uint64_t fixed = kBytesPerClique * state.cliques.size();
    uint64_t bound = 0;  // pairs counted once per shared node: at least the distinct pairs
    for (size_t v = 0; v < state.node2clique.size(); ++v) {
        uint64_t d = state.node2clique[v].size();
        // For {0,1,2} and {1,2,3}, nodes 1 and 2 add 1 each: a bound of 2 for one distinct pair.
        bound += d * (d - (d > 0)) / 2;
    }
    // A fit here spares the full sweep of countSharingPairs.
    if (fixed + bound * bytesPerPair <= memoryBudget) return;
    uint64_t pairs = countSharingPairs(state);
    uint64_t need = fixed + pairs * bytesPerPair;
    if (need > memoryBudget) memoryShortage(method, need, pairs, memoryBudget);
}

}  // namespace tandor
