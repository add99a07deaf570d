// The communities of a query node set on a loaded OAT index, as node sets
// (mode q).
//
// Without k: the communities the index query reports for the set (see
// index_query.h), with every query node told apart (no shared mask bits,
// whatever the query's size): each reported tree node x is the k-clique
// percolation community of k = weight of x + 1 made of the cliques below x.
// In descending k, then ascending smallest node.
//
// With k: every k-clique community that contains all the query nodes. At
// threshold t = k - 1 the communities are the subtrees of the tree nodes of
// weight at least t whose parent weighs less: the forest joins two cliques
// through overlaps of at least t exactly when the density graph does, and
// only cliques of more than t nodes overlap by t. A query node's cliques of
// weight at least t each climb to such a node; the communities are the nodes
// every query node reaches. In ascending smallest node. An empty query
// gives every k-clique community.
//
// Cost, for the T tree nodes a query climbs through and the cliques below
// the communities it reports: O(T (log T + m / 64)) for the climb of a query
// of m nodes without k, O(T) with k, plus O(subtree + clique entries +
// s log s) per community of s nodes for its node set. Every per-node array is
// sized once to the index and stamped per query, so nothing is cleared
// between queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tandor/oat_index.h"

namespace tandor {

// The communities of one query in answer order: community i has k[i] and the
// nodes nodes[start[i] .. start[i + 1]), ascending.
struct Communities {
    std::vector<int> k;
    std::vector<size_t> start{0};
    std::vector<int> nodes;

    size_t size() const { return k.size(); }
    std::span<const int> nodesOf(size_t i) const {
        return {nodes.data() + start[i], start[i + 1] - start[i]};
    }
    void clear() {
        k.clear();
        start.assign(1, 0);
        nodes.clear();
    }
};

class CommunityQuery {
   public:
    // Builds the per-node records of `index`, which must outlive the object.
    // O(index). Ends the process on a damaged tree (see levelTops).
    explicit CommunityQuery(const OatIndex& index);

    // The communities of `query` (distinct node ids of the index, ascending):
    // those the index query reports when k is 0, every k-clique community
    // holding all of them when k >= 2. Valid until the next call.
    const Communities& find(std::span<const int> query, int k);

   private:
    struct Node {
        int up;          // the level top above the node's parent, or the super-root
        int depth;       // the node's depth
        int weight;      // the node's weight
        uint32_t isTop;  // 1 when the node outweighs its parent
    };
    // A community root met by the climbs of a query with k.
    struct Root {
        int node;
        int reached;   // query ordinals that reached it so far
        int lastSeen;  // the last ordinal counted
    };

    void layOutLeaves();
    void nextStamp();
    void findReported(std::span<const int> query);
    void findAtK(std::span<const int> query, int t);
    int communityRoot(int leaf, int t);
    void addCommunity(int x, int k);
    void putInAnswerOrder();

    const OatIndex& index_;
    std::vector<Node> node_;
    // Per tree node: the query (stamp) that last set slot_, and the slot: the
    // node's bit set in bits_ (no k) or its entry in roots_ (k).
    std::vector<uint32_t> stamp_;
    std::vector<int> slot_;
    uint32_t current_ = 0;
    // One bit per graph node, set while a community's union of cliques is
    // formed and cleared again before the next one.
    std::vector<uint64_t> seen_;
    // A community's nodes are read back by a scan of the marks when the scan
    // spans fewer than this many words per node, and sorted otherwise.
    static constexpr size_t kScanPerNode = 4;

    size_t words_ = 0;  // 64-bit words per bit set
    std::vector<uint64_t> bits_;
    std::vector<int> freeSlots_;
    int slotsUsed_ = 0;
    std::vector<OATSearchNode> heap_;
    std::vector<int> found_;
    std::vector<Root> roots_;
    std::vector<int> path_;

    // The leaves in depth-first order, so that the leaves below every tree
    // node are one range of positions, firstLeaf_[x] to lastLeaf_[x]; the
    // cliques' entries in that order, those of the leaf at position p from
    // entryStart_[p] on. A community's union of cliques is one run of entries.
    std::vector<int> firstLeaf_;
    std::vector<int> lastLeaf_;
    std::vector<size_t> entryStart_;
    std::vector<int> entries_;

    Communities unordered_;
    Communities answer_;
    std::vector<size_t> order_;
};

}  // namespace tandor
