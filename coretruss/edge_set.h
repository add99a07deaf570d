// Edge map of the loaded graph: answers "is {a, b} an edge, and which one",
// and the degree-ranked adjacency that the truss decomposition walks.
//
// Every node x gets a rank: nodes ordered by (degree, id) ascending, rank 0
// first. The node of rank r has one list holding an entry (rank of w, edge id)
// per neighbour w, sorted by that rank. Because rank follows degree, the list
// of the lower-ranked end of an edge is never the longer one. The entries of
// higher rank than the list's own node (its "out" entries) form a suffix of
// the list; orienting every edge towards its higher-ranked end leaves at most
// sqrt(2 * edges) out entries per node.
//
// find(a, b) binary-searches the out entries of the lower-ranked end. Lookups
// accept either order of the two nodes and any int ids (ids outside 0..n give
// -1).
//
// Removed marks: an entry's edge id may carry kRemovedBit, set by the truss
// decomposition during one call; find() ignores the bit. The decomposition may
// also reorder lists and hold other values (its edges' out positions) in the
// id fields while it runs; before it returns it puts the ids back, clears
// every mark and sorts the reordered lists again, so between calls the lists
// are exactly as built.
//
// The out ranks: the ranks of every list's out entries again, alone and packed
// list after list (out list r is [outFirst(r), outLast(r)) of outRanks()), for
// walks that need only ranks; they read half the bytes of the entries.
//
// Memory: 20 bytes an edge (two 8-byte entries, one out rank) and 16 bytes a
// node, and 8 bytes a node more while building. Build
// O(edges + nodes): a counting sort of the nodes by degree, then every list
// filled in rank order by one pass over g by ascending rank, with no sort.
// Lookup O(log(out entries)).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "coretruss/huge_pages.h"

namespace coretruss {

struct AdjacencyLists;

class EdgeSet {
   public:
    // One entry of a ranked list: the neighbour's rank and the joining edge's
    // id, possibly with kRemovedBit set.
    struct Entry {
        int rank;
        int eid;
    };
    static constexpr int kRemovedBit = 1 << 30;
    static constexpr int kIdMask = kRemovedBit - 1;

    // Indexes the graph `g` (its lists 0..g.size()-1, each neighbour once, no
    // self entry; edge ids below kRemovedBit). Keeps no reference to `g`.
    void build(const AdjacencyLists& g, int edges);

    // The id of the edge between a and b (either order), or -1 if there is none.
    int find(int a, int b) const;

    // Number of edges indexed.
    int edges() const { return count_; }
    // Number of ranked lists (nodes).
    int nodes() const { return static_cast<int>(rank_.size()); }

    // Entries of the node of rank r: [begin(r), end(r)) in entries(), sorted by
    // rank; its out entries are [outBegin(r), end(r)).
    uint32_t begin(int r) const { return bounds_[r].begin; }
    uint32_t end(int r) const { return bounds_[r + 1].begin; }
    uint32_t outBegin(int r) const { return bounds_[r].outBegin; }
    std::span<const Entry> entries() const { return entries_; }
    std::span<Entry> entries() { return entries_; }
    // Out ranks of the node of rank r: [outFirst(r), outLast(r)) in outRanks(),
    // in the order of its out entries.
    uint32_t outFirst(int r) const { return outStart_[r]; }
    uint32_t outLast(int r) const { return outStart_[r + 1]; }
    std::span<const int> outRanks() const { return outRanks_; }

    // A cache hint for callers that know which list they visit next (results
    // are unchanged): the bounds of out list r in outRanks().
    void prefetchOutStart(int r) const { __builtin_prefetch(&outStart_[r]); }

   private:
    // Writes every list from `g` (the graph given to build) in rank order.
    void fillLists(const AdjacencyLists& g);

    struct Bounds {
        uint32_t begin;
        uint32_t outBegin;
    };
    // On large pages: every array is reached at random. bounds_ holds nodes()
    // + 1 values by rank (the last one ends the entries), rank_ one per node id.
    std::vector<Bounds, OnHugePages<Bounds>> bounds_;
    std::vector<int, OnHugePages<int>> rank_;
    std::vector<Entry, OnHugePages<Entry>> entries_;
    std::vector<uint32_t, OnHugePages<uint32_t>> outStart_;  // by rank, nodes() + 1 values
    std::vector<int, OnHugePages<int>> outRanks_;
    int count_ = 0;
};

}  // namespace coretruss
