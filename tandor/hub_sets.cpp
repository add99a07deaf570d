/*
 * Picks the nodes whose clique lists are dense enough, grants them space from the densest down
 * within a budget summed over all lists, then sets their bits in one shared array.
 */
#include "tandor/hub_sets.h"

#include <algorithm>

namespace tandor {

namespace {

// The words from a nonempty ascending list's first clique to its last.
size_t wordsOf(std::span<const int> list) {
    // Cliques 60 to 130 touch words 0 to 2, so the result is 3.
    return static_cast<size_t>(list.back()) / 64 - static_cast<size_t>(list.front()) / 64 + 1;
}

}  // namespace

HubSets::HubSets(const common::Csr<int>& node2clique) : hubOf_(node2clique.size(), -1) {
    struct Candidate {
        double density;  // cliques per word
        int node;
    };
    std::vector<Candidate> candidates;
    size_t budget = 0;
    for (size_t x = 0; x < node2clique.size(); ++x) {
        const auto list = node2clique[x];
        // One word takes the bytes of two ids; odd lengths round down.
        budget += list.size() / 2;
        // Also keeps empty lists away from wordsOf, which reads both ends.
        if (list.size() < kMinHubCliques) continue;
        const size_t words = wordsOf(list);
        if (words > kMaxWordsPerClique * list.size()) continue;
        candidates.push_back(
            {static_cast<double>(list.size()) / static_cast<double>(words), static_cast<int>(x)});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        // The node id breaks ties, so the choice of hubs is deterministic.
        return a.density != b.density ? a.density > b.density : a.node < b.node;
    });
    size_t total = 0;
    for (const Candidate& c : candidates) {
        const size_t words = wordsOf(node2clique[c.node]);
        // Stops at the first set that does not fit, even if a later, smaller one would.
        if (total + words > budget) break;
        hubOf_[c.node] = static_cast<int>(lo_.size());
        lo_.push_back(static_cast<size_t>(node2clique[c.node][0]) / 64);
        hi_.push_back(lo_.back() + words - 1);
        start_.push_back(total);
        total += words;
    }
    bits_.assign(total, 0);
    for (size_t x = 0; x < node2clique.size(); ++x) {
        const int h = hubOf_[x];
        if (h < 0) continue;
        uint64_t* set = bits_.data() + start_[h];
        // With lo_ at 1, clique 130 sets bit 2 of the set's word 1.
        for (int c : node2clique[x]) set[c / 64 - lo_[h]] |= uint64_t{1} << (c % 64);
    }
}

}  // namespace tandor
