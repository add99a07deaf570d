// The clique lists of the hub nodes as bit sets over clique ids.
//
// A node is a hub when it is in at least kMinHubCliques cliques and has one
// clique per kMaxWordsPerClique 64-bit words of its id range or more; the
// densest lists are taken first, while the bit sets fit in the bytes of all
// clique lists (two words per incidence). A hub's set spans the words from
// its first to its last clique: bit c % 64 of word c / 64 stands for clique c.
//
// Precondition: each node's list is ascending. Time: O(nodes + incidences)
// plus a sort of the candidate hubs. Memory: the bit sets, no more than the
// bytes of the lists, and 28 bytes per hub plus 4 per node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/csr.h"

namespace tandor {

class HubSets {
   public:
    static constexpr size_t kMinHubCliques = 64;
    static constexpr size_t kMaxWordsPerClique = 4;

    explicit HubSets(const common::Csr<int>& node2clique);

    // Hub index of node x, or -1 when its list is walked.
    int hubOf(int x) const { return hubOf_[x]; }
    // The range of words hub h spans, and its words from firstWord(h) on.
    size_t firstWord(int h) const { return lo_[h]; }
    size_t lastWord(int h) const { return hi_[h]; }
    const uint64_t* words(int h) const { return bits_.data() + start_[h]; }

   private:
    std::vector<int> hubOf_;
    std::vector<size_t> lo_, hi_, start_;
    std::vector<uint64_t> bits_;
};

}  // namespace tandor
