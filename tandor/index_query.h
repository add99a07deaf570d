// The index-based community query of mode o on a loaded OAT index.
//
// Climbs from the cliques of the query nodes towards the root with a
// deepest-first heap, carrying in one 32-bit mask per tree node which query
// nodes (by ordinal, ascending node order) the cliques below it hold. A node
// is reported when its mask covers the whole query and it outweighs its
// parent (the top of its weight level): it stands for the k-clique
// percolation community of k = weight + 1 made of the cliques below it. A
// reported node passes nothing upwards. Every tree node is pushed at most
// once.
//
// A node that is not the top of its level is never reported and only passes
// its mask on to its parent, so the climb skips such nodes: a node that is
// not reported hands its mask straight to the top of its parent's level (or
// the super-root). The answer is the one the node-by-node climb gives, but a
// query pushes only its cliques and the level tops above them; weight levels
// of large indexes are long chains (hundreds of thousands of nodes over a
// sparse background), which the node-by-node climb would walk for every
// query. A query costs O(T log T) for the T tree nodes it pushes; its
// scratch is sized once to the index and only the entries it touched are
// reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "tandor/oat_index.h"

namespace tandor {

class IndexQuery {
   public:
    // Builds the per-node records of `index`, which must outlive the object.
    // O(index). Ends the process on a damaged tree (see levelTops).
    explicit IndexQuery(const OatIndex& index);

    // The tree nodes standing for the communities of `query`, ascending; the
    // result stays valid until the next call. Ends the process with a message
    // on a query node outside the index or a query of more than 32 nodes.
    const std::vector<int>& queryProcess(const std::set<int>& query);

    // Number of tree nodes the last query pushed.
    size_t touchedByLastQuery() const { return lastTouched_; }

   private:
    // One 16-byte record per tree node, so that the climb reads a single
    // cache line per node it pushes.
    struct Node {
        uint32_t mask;   // query ordinals covered so far
        int up;          // the level top above the node's parent, or the super-root
        int depth;       // the node's depth
        uint32_t flags;  // kVisited, kLevelTop
    };
    static constexpr uint32_t kVisited = 1;
    static constexpr uint32_t kLevelTop = 2;

    void visit(int id);
    int popDeepest();

    const OatIndex& index_;
    std::vector<Node> node_;
    std::vector<int> touched_;
    std::vector<OATSearchNode> heap_;
    std::vector<int> answer_;
    size_t lastTouched_ = 0;
};

}  // namespace tandor
